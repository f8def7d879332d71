#include "source/SourceRowWriter.h"

#include "source/ItemRows.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "top/FlattenXml.h"

using namespace Qt::StringLiterals;

namespace SourceRowWriter {
namespace {
// Item facts flow back into the source list while its code is unknown or its status changed.
const QString UpdateList = u"UPDATE TB_URL SET outer_id = ?, title = ?, nick = ?, approve_status = ? "
                           u"WHERE Tag = 0 AND num_iid = ? AND (outer_id = '' OR approve_status <> ?)"_s;

} // namespace

const QStringList& columns()
{
    static const QStringList list = {
        u"title"_s,        u"oldcode"_s,        u"is_fenxiao"_s, u"sku_properties"_s, u"nick"_s,
        u"outer_id_sku"_s, u"approve_status"_s, u"outer_id"_s,   u"color"_s,          u"sku"_s,
        u"num"_s,          u"price"_s,          u"num_iid"_s,    u"sku_id"_s,
    };
    return list;
}

void ProcessXML_Source(const QSqlDatabase& db, const QString& answer, bool simpleSku, const QString& insertSql)
{
    const QList<ItemRows::Item> items = ItemRows::readItems(FlattenXml::FlattenXml(answer), simpleSku);
    StoreTransaction::run(db, [&] {
        PreparedStatement insert(db, insertSql);
        PreparedStatement update(db, UpdateList);
        for (const ItemRows::Item& item : items) {
            for (const ItemRows::Row& row : item.rows)
                insert.run(ItemRows::storedValues(row, row.nick));
            // Every row of an item writes the same facts back: once per item leaves the list as repeating
            // it would.
            if (!item.rows.isEmpty())
                update.run(
                    {item.outer_id, item.title, item.nick, item.approve_status, item.num_iid, item.approve_status});
        }
    });
}

} // namespace SourceRowWriter
