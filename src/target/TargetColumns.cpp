#include "target/TargetColumns.h"

using namespace Qt::StringLiterals;

QList<ListColumn> TargetColumns::targetList()
{
    return {
        {u"淘宝会员号"_s, 90}, {u"宝贝名称"_s, 300},   {u"主商家编码"_s, 90}, {u"颜色"_s, 110},
        {u"SKU(尺码)"_s, 120}, {u"数量"_s, 45},        {u"源数量"_s, 50},     {u"价格"_s, 60},
        {u"源价格"_s, 60},     {u"SKU商家编码"_s, 90}, {u"商品数字ID"_s, 1},  {u"SKUID"_s, 1},
        {u"状态"_s, 55},       {u"SKU属性值"_s, 0},    {u"货号"_s, 80},       {QString(), 0},
    };
}
