#include "operations/ShopQuantity.h"

#include "top/FlattenXml.h"

#include <QHash>
#include <QList>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace ShopQuantity {
namespace {

using Fields = QHash<QString, QString>;

// The texts of the direct children of the element the reader stands on, up to its end; the SKUs of an
// item, when skus is given, are read into it.
Fields readFields(QXmlStreamReader& reader, QList<Fields>* skus)
{
    Fields fields;
    while (reader.readNextStartElement()) {
        if (skus && reader.name() == u"skus"_s) {
            while (reader.readNextStartElement()) {
                if (reader.name() == u"sku"_s)
                    skus->append(readFields(reader, nullptr));
                else
                    reader.skipCurrentElement();
            }
        } else {
            fields.insert(reader.name().toString(), reader.readElementText(QXmlStreamReader::IncludeChildElements));
        }
    }
    return fields;
}

std::optional<qint64> number(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

std::optional<qint64> of(const QString& answer, const QString& numIid, const QString& skuId)
{
    QXmlStreamReader reader(answer);
    std::optional<qint64> found;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"item"_s)
            continue;
        QList<Fields> skus;
        const Fields item = readFields(reader, &skus);
        if (item.value(u"num_iid"_s) != numIid)
            continue;
        if (skuId.isEmpty()) {
            found = number(item.value(u"num"_s));
        } else {
            for (const Fields& sku : skus) {
                if (sku.value(u"sku_id"_s) == skuId)
                    found = number(sku.value(u"quantity"_s));
            }
        }
    }
    if (reader.hasError())
        throw FlattenXml::XmlError(reader.errorString());
    return found;
}

QString key(const QString& numIid, const QString& skuId)
{
    return numIid + u'/' + skuId;
}

QString readingFields()
{
    return u"num_iid,num,modified,sku.sku_id,sku.quantity"_s;
}

Listed all(const QString& answer)
{
    QXmlStreamReader reader(answer);
    Listed listed;
    QHash<QString, qint64>& quantities = listed.quantities;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"item"_s)
            continue;
        QList<Fields> skus;
        const Fields item = readFields(reader, &skus);
        const QString numIid = item.value(u"num_iid"_s);
        listed.modified.insert(numIid, item.value(u"modified"_s).trimmed());
        if (const std::optional<qint64> num = number(item.value(u"num"_s)))
            quantities.insert(key(numIid, QString()), *num);
        for (const Fields& sku : std::as_const(skus)) {
            if (const std::optional<qint64> quantity = number(sku.value(u"quantity"_s)))
                quantities.insert(key(numIid, sku.value(u"sku_id"_s)), *quantity);
        }
    }
    if (reader.hasError())
        throw FlattenXml::XmlError(reader.errorString());
    return listed;
}

} // namespace ShopQuantity
