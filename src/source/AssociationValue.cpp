#include "source/AssociationValue.h"

using namespace Qt::StringLiterals;

namespace AssociationValue {

const QStringList& captions()
{
    static const QStringList list = {
        u"主商家编码+颜色+SKU(尺码)"_s,
        u"SKU商家编码"_s,
        u"主商家编码+颜色+SKU(尺码)+SKU商家编码"_s,
        u"主商家编码+SKU商家编码"_s,
        u"主商家编码+颜色+SKU商家编码"_s,
        u"主商家编码+SKU(尺码)"_s,
        u"货号+颜色+SKU(尺码)"_s,
        u"货号+颜色"_s,
        u"货号+SKU(尺码)"_s,
    };
    return list;
}

QString caption(int index)
{
    return captions().value(index);
}

QString keyExpression(int index, const QString& alias)
{
    static const QList<QStringList> columns = {
        {u"outer_id"_s, u"color"_s, u"sku"_s},
        {u"outer_id_sku"_s},
        {u"outer_id"_s, u"color"_s, u"sku"_s, u"outer_id_sku"_s},
        {u"outer_id"_s, u"outer_id_sku"_s},
        {u"outer_id"_s, u"outer_id_sku"_s, u"color"_s},
        {u"outer_id"_s, u"sku"_s},
        {u"oldcode"_s, u"color"_s, u"sku"_s},
        {u"oldcode"_s, u"color"_s},
        {u"oldcode"_s, u"sku"_s},
    };
    QStringList parts;
    for (const QString& column : columns.value(index, columns.first()))
        parts << alias + u'.' + column;
    return parts.join(u" || "_s);
}

QString tipText(int index)
{
    return u"注意事项:\""_s + caption(index) + u"\" 作为同步的关联值,如源与目标不一致,将不能同步到数据."_s;
}

QColor selectorTint(int index)
{
    return index == 0 ? QColor(237, 128, 128) : QColor(252, 247, 186);
}

int indexFromSetting(const QString& value)
{
    bool ok = false;
    const int index = value.trimmed().toInt(&ok);
    return ok && index >= 0 && index < Count ? index : 0;
}

} // namespace AssociationValue

namespace StockUpdateMode {

const QStringList& captions()
{
    static const QStringList list = {u"1.全量"_s, u"2.增量"_s};
    return list;
}

int indexFromSetting(const QString& value)
{
    bool ok = false;
    const int index = value.trimmed().toInt(&ok);
    return ok && (index == Full || index == Incremental) ? index : Full;
}

} // namespace StockUpdateMode
