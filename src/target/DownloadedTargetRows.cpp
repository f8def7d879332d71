#include "target/DownloadedTargetRows.h"

#include "store/SqlUtil.h"

using namespace Qt::StringLiterals;

namespace DownloadedTargetRows {

namespace {
QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}
} // namespace

QList<ListColumn> columns()
{
    return {{u"淘宝会员号"_s, 90}, {u"宝贝名称"_s, 300}, {u"主商家编码"_s, 90}, {u"颜色"_s, 110},
            {u"SKU(尺码)"_s, 120}, {u"数量"_s, 45},      {u"价格"_s, 60},       {u"SKU商家编码"_s, 90},
            {u"商品数字ID"_s, 1},  {u"SKUID"_s, 1},      {u"状态"_s, 55},       {u"sku属性值"_s, 0},
            {u"货号"_s, 80}};
}

ListQuery query(const QString& account, const QString& keyword, bool firstRowsOnly)
{
    QStringList marks;
    QVariantList values;
    for (const QString& name : account.split(u',')) {
        marks << u"?"_s;
        values << name;
    }
    QString where = u" WHERE UserID IN ("_s + marks.join(u", "_s) + u')';
    if (!keyword.isEmpty()) {
        // A LIKE pattern: "%" and "_" in the keyword keep their wildcard meaning.
        where += u" AND (title LIKE ? OR outer_id LIKE ? OR color LIKE ? OR sku LIKE ? OR num_iid LIKE ? "
                 u"OR oldcode LIKE ? OR sku_id LIKE ?)"_s;
        const QString pattern = u'%' + keyword + u'%';
        for (int i = 0; i < 7; ++i)
            values << pattern;
    }
    ListQuery result;
    result.countSql = u"SELECT COUNT(*) FROM TB_Object"_s + where;
    result.sql = u"SELECT UserID, title, outer_id, color, sku, num, price, outer_id_sku, num_iid, sku_id, "
                 u"approve_status, sku_properties, oldcode, Uniqid, is_fenxiao FROM TB_Object"_s
        + where + u" ORDER BY outer_id, color, sku"_s;
    if (firstRowsOnly)
        result.sql += u" LIMIT "_s + QString::number(FirstRows);
    result.values = values;
    return result;
}

ListRow rowFrom(const QSqlQuery& r)
{
    ListRow row;
    for (int i = 0; i < 10; ++i)
        row.cells << (i == 6 ? SqlUtil::moneyText(r.value(i).toDouble()) : text(r.value(i)));
    row.cells << (text(r.value(10)).trimmed() == u"onsale"_s ? u"销售中"_s : u"已下架"_s);
    row.cells << text(r.value(11)) << text(r.value(12));
    row.key = r.value(13).toLongLong();
    row.image = r.value(14).toInt();
    return row;
}

} // namespace DownloadedTargetRows
