#include "operations/InventoryColumns.h"

using namespace Qt::StringLiterals;

QList<ListColumn> InventoryColumns::inventoryList()
{
    return {
        {u"宝贝名称"_s, 300},     {u"商家编码"_s, 90}, {u"上架时间"_s, 140}, {u"下架时间"_s, 140}, {u"剩余时间"_s, 110},
        {u"计划上架时间"_s, 140}, {u"橱窗推荐"_s, 60}, {u"有效天数"_s, 60},  {u"数量"_s, 45},      {u"价格"_s, 60},
        {u"商品数字ID"_s, 1},     {u"SKUID"_s, 1},     {u"状态"_s, 55},      {u"卖家昵称"_s, -1},
    };
}
