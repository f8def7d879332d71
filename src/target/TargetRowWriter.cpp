#include "target/TargetRowWriter.h"

#include "source/ItemRows.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"
#include "top/FlattenXml.h"
#include "top/JobRefusal.h"

using namespace Qt::StringLiterals;

namespace TargetRowWriter {
namespace {

// Item facts flow back into the target list while its code is unknown or its status changed; with the
// option that drops main merchant codes, always, and with an empty code.
const QString UpdateList = u"UPDATE TB_URL SET outer_id = ?, title = ?, nick = ?, approve_status = ? "
                           u"WHERE Tag = 1 AND num_iid = ? AND (outer_id = '' OR approve_status <> ?)"_s;
const QString UpdateListWithoutCode = u"UPDATE TB_URL SET outer_id = '', title = ?, nick = ?, approve_status = ? "
                                      u"WHERE Tag = 1 AND num_iid = ?"_s;
// A custom code "null" (in any letter case) means an empty main merchant code.
const QString ClearNullCode
    = u"UPDATE TB_URL SET outer_id = '' WHERE Tag = 1 AND num_iid = ? AND trim(outer_id2) = 'null' COLLATE NOCASE"_s;

// Equal apart from the case of ASCII letters (the store compares nicks the same way).
bool sameSeller(const QString& nick, const QString& account)
{
    if (nick.size() != account.size())
        return false;
    for (qsizetype i = 0; i < nick.size(); ++i) {
        const char16_t a = nick.at(i).unicode();
        const char16_t b = account.at(i).unicode();
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; };
        if (lower(a) != lower(b))
            return false;
    }
    return true;
}

QList<ItemRows::Item> itemsOf(const QString& answer, bool simpleSku)
{
    return ItemRows::readItems(FlattenXml::FlattenXml(answer), simpleSku);
}

} // namespace

const QStringList& columns()
{
    static const QStringList list = ItemRows::storedColumns(u"UserID"_s);
    return list;
}

QString sellerMismatchWarning()
{
    return u"下载失败，选择的登录帐号与下载的宝贝所属卖家不一致,请选择正确的帐号再下载."_s;
}

void ProcessXML_Object(const QSqlDatabase& db, const QString& answer, bool simpleSku, const QString& account,
                       const QString& insertSql)
{
    const QList<ItemRows::Item> items = itemsOf(answer, simpleSku);
    StoreTransaction::run(db, [&] {
        PreparedStatement insert(db, insertSql);
        for (const ItemRows::Item& item : items) {
            for (const ItemRows::Row& row : item.rows)
                insert.run(ItemRows::storedValues(row, account));
        }
    });
}

QString ProcessXML_Object3(const QSqlDatabase& db, const QString& answer, bool simpleSku, const QString& account,
                           bool noOuterId, const QString& insertSql)
{
    const QList<ItemRows::Item> items = itemsOf(answer, simpleSku);
    QString seller;
    StoreTransaction::run(db, [&] {
        PreparedStatement insert(db, insertSql);
        PreparedStatement update(db, noOuterId ? UpdateListWithoutCode : UpdateList);
        PreparedStatement clearNull(db, ClearNullCode);
        for (const ItemRows::Item& item : items) {
            if (!sameSeller(item.nick, account.trimmed()))
                throw JobRefusal(sellerMismatchWarning());
            seller = item.nick;
            for (const ItemRows::Row& row : item.rows)
                insert.run(ItemRows::storedValues(row, item.nick));
            // Every row of an item writes the same facts back: once per item leaves the list as repeating it
            // would.
            if (noOuterId)
                update.run({item.title, item.nick, item.approve_status, item.num_iid});
            else
                update.run(
                    {item.outer_id, item.title, item.nick, item.approve_status, item.num_iid, item.approve_status});
            clearNull.run({item.num_iid});
        }
    });
    return seller;
}

} // namespace TargetRowWriter
