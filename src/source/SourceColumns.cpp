/*
 * Supplies the headings and widths of the three source-side lists. The source list's fourteen
 * columns follow the cell order that SourceList::rowFrom builds, and they end in an untitled
 * column that rowFrom fills with an empty string.
 */
#include "source/SourceColumns.h"

using namespace Qt::StringLiterals;

namespace SourceColumns {

QList<ListColumn> sourceList()
{
    return {
        {u"宝贝名称"_s, 340}, {u"主商家编码"_s, 90},  {u"颜色"_s, 120},      {u"SKU(尺码)"_s, 130}, {u"数量"_s, 40},
        {u"价格"_s, -1},      {u"SKU商家编码"_s, 90}, {u"商品数字ID"_s, 80}, {u"SKUID"_s, 1},       {u"状态"_s, 55},
        {u"卖家昵称"_s, -1},  {u"SKU属性值"_s, 0},    {u"货号"_s, -1},       {QString(), 0},
    };
}

QList<ListColumn> priceList()
{
    return {{u"序号"_s, 60}, {u"主商家编码"_s, 200}, {u"价格"_s, 100}};
}

QList<ListColumn> stockList()
{
    return {
        {u"序号"_s, 60},         {u"主商家编码"_s, 120}, {u"颜色"_s, 120}, {u"SKU(尺码)"_s, 130},
        {u"SKU商家编码"_s, 120}, {u"货号"_s, 100},       {u"数量"_s, 60},
    };
}

} // namespace SourceColumns
