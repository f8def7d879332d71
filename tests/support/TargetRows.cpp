#include "support/TargetRows.h"

#include "store/SqlUtil.h"
#include "target/TargetRow.h"

using namespace Qt::StringLiterals;

int addTargetRow(const QSqlDatabase& db, ReportListModel& list, const TargetRowSpec& row)
{
    using namespace TargetRow;
    SqlUtil::exec(db,
                  u"INSERT INTO TB_Object (UserID, title, num_iid, sku_id, sku_properties, num, price, approve_status, "
                  u"bCheck) VALUES (?, ?, ?, ?, ?, ?, ?, 'instock', 1)"_s,
                  {row.account, row.title, QString::number(row.numIid), row.skuId, row.properties, row.quantity,
                   row.price.toDouble()});
    ListRow listRow;
    for (int c = 0; c < CellCount; ++c)
        listRow.cells << QString();
    listRow.cells[Account] = row.account;
    listRow.cells[Title] = row.title;
    listRow.cells[Quantity] = QString::number(row.quantity);
    listRow.cells[SourceQuantity] = QString::number(row.sourceQuantity);
    listRow.cells[Price] = row.price;
    listRow.cells[SourcePrice] = row.sourcePrice;
    listRow.cells[NumIid] = QString::number(row.numIid);
    listRow.cells[SkuId] = row.skuId;
    listRow.cells[SkuProperties] = row.properties;
    listRow.cells[Status] = u"已下架"_s;
    listRow.key = SqlUtil::scalar(db, u"SELECT MAX(Uniqid) FROM TB_Object"_s).toLongLong();
    listRow.checked = row.checked;
    QList<ListRow> rows = list.rows();
    rows << listRow;
    list.setRows(rows);
    return static_cast<int>(rows.size()) - 1;
}
