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
        return XmlAnswer::missingParameter(u"num_iids"_s);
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

    QList<const Item*> found;
    for (const qint64 id : ids) {
        if (const Item* item = m_catalogue.findItem(id))
            found.append(item);
    }
    XmlAnswer answer(u"items_list_get_response"_s);
    ItemXml::writeList(answer, found, FieldSelection::fromParameter(request.params.value(u"fields"_s)));
    return answer.finish();
}

} // namespace fakemarket
