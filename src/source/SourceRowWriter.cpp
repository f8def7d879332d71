#include "source/SourceRowWriter.h"

#include "app/DebugLog.h"
#include "app/TTBAPP.h"
#include "source/ItemRows.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "top/FlattenXml.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace SourceRowWriter {
namespace {
const QString InsertRow
    = u"INSERT INTO TB_Source (title, oldcode, is_fenxiao, sku_properties, nick, outer_id_sku, approve_status, "
      u"outer_id, color, sku, num, price, num_iid, sku_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
// Item facts flow back into the source list while its code is unknown or its status changed.
const QString UpdateList = u"UPDATE TB_URL SET outer_id = ?, title = ?, nick = ?, approve_status = ? "
                           u"WHERE Tag = 0 AND num_iid = ? AND (outer_id = '' OR approve_status <> ?)"_s;
} // namespace

bool ProcessXML_Source(const QSqlDatabase& db, TTBAPP& app, bool simpleSku, DebugLog& debug)
{
    QList<ItemRows::Item> items;
    try {
        app.XmlLines = FlattenXml::FlattenXml(app.ResponseText);
        items = ItemRows::readItems(app.XmlLines, simpleSku);
    } catch (const FlattenXml::XmlError& e) {
        debug.append(e.message + u"\r\n"_s + u"FlattenXml"_s);
        return false;
    }

    StoreTransaction transaction(db);
    try {
        PreparedStatement insert(db, InsertRow);
        PreparedStatement update(db, UpdateList);
        for (const ItemRows::Item& item : items) {
            bool listUpdated = false;
            for (const ItemRows::Row& row : item.rows) {
                insert.run({row.title, row.oldcode, SqlUtil::wholeNumber(row.is_fenxiao, u"is_fenxiao"_s),
                            row.sku_properties, row.nick, row.outer_id_sku, row.approve_status, row.outer_id, row.color,
                            row.sku, SqlUtil::wholeNumber(row.num, u"num"_s), SqlUtil::money(row.price, u"price"_s),
                            row.num_iid, row.sku_id});
                // Every row of an item writes the same facts back: once, after its first row, leaves the
                // list as repeating it would, also when a later row fails.
                if (!listUpdated) {
                    update.run(
                        {item.outer_id, item.title, item.nick, item.approve_status, item.num_iid, item.approve_status});
                    listUpdated = true;
                }
            }
        }
    } catch (const SqlUtil::SqlError& e) {
        // What was stored before the failure stays.
        transaction.commit();
        debug.append(e.message + u"\r\n"_s + (e.statement.isEmpty() ? InsertRow : e.statement));
        return false;
    }
    if (!transaction.commit()) {
        debug.append(transaction.error() + u"\r\nCOMMIT"_s);
        return false;
    }
    return true;
}

} // namespace SourceRowWriter
