#include "ItemsListGet.h"

#include "ItemXml.h"
#include "XmlAnswer.h"

using namespace Qt::StringLiterals;

namespace fakemarket {

ItemsListGet::ItemsListGet(const Catalogue& catalogue)
    : m_catalogue(catalogue)
{
}

QByteArray ItemsListGet::answer(const LoggedRequest& request) const
{
    const QString idsText = request.params.value(u"num_iids"_s).trimmed();
    if (idsText.isEmpty())
        return XmlAnswer::error(u"40"_s, u"Missing required arguments"_s, u"isv.missing-parameter:num_iids"_s,
                                u"Missing parameter num_iids"_s);
    QList<qint64> ids;
    for (const QString& part : idsText.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (!ok || id <= 0)
            return XmlAnswer::error(u"41"_s, u"Invalid arguments"_s, u"isv.invalid-parameter:num_iids"_s,
                                    u"Invalid parameter num_iids: "_s + part);
        if (!ids.contains(id))
            ids.append(id);
    }
    if (ids.size() > MaxIds)
        return XmlAnswer::error(u"41"_s, u"Invalid arguments"_s, u"isv.invalid-parameter:num_iids"_s,
                                u"num_iids names more than %1 items"_s.arg(MaxIds));

    const FieldSelection fields = FieldSelection::fromParameter(request.params.value(u"fields"_s));
    XmlAnswer answer(u"items_list_get_response"_s);
    bool listOpen = false;
    for (const qint64 id : ids) {
        const Item* item = m_catalogue.findItem(id);
        if (!item)
            continue;
        if (!listOpen) {
            answer.open(u"items"_s, true);
            listOpen = true;
        }
        ItemXml::write(answer, *item, fields);
    }
    return answer.finish();
}

} // namespace fakemarket
