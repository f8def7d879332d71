#include "store/StoreSchema.h"

#include "common/ItemNumber.h"
#include "common/SecretPlace.h"
#include "store/Params.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"

#include <QUuid>

#include <functional>

using namespace Qt::StringLiterals;
using SqlUtil::exec;

namespace StoreSchema {
namespace {

const QString T = SqlUtil::textColumn();
const QString I = SqlUtil::intColumn();
const QString M = SqlUtil::moneyColumn();
const QString Id = u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
// Date-time columns stay empty (NULL) until set.
const QString DateTime = u"TEXT COLLATE NOCASE"_s;

struct ColumnDef
{
    QString name;
    QString declaration;
};

QString createTableSql(const QString& table, const QList<ColumnDef>& columns)
{
    QStringList parts;
    for (const ColumnDef& c : columns)
        parts << c.name + u' ' + c.declaration;
    return u"CREATE TABLE "_s + table + u" ("_s + parts.join(u", "_s) + u')';
}

void ensureTable(const QSqlDatabase& db, const QString& table, const QList<ColumnDef>& columns)
{
    if (!SqlUtil::tableExists(db, table))
        exec(db, createTableSql(table, columns));
}

// Adds the column; returns whether it was missing.
bool ensureColumn(const QSqlDatabase& db, const QString& table, const ColumnDef& column)
{
    if (SqlUtil::columnExists(db, table, column.name))
        return false;
    exec(db, u"ALTER TABLE "_s + table + u" ADD COLUMN "_s + column.name + u' ' + column.declaration);
    return true;
}

const QList<ColumnDef> stockColumns = {
    {u"outer_id"_s, T}, {u"color"_s, T}, {u"sku"_s, T}, {u"outer_id_sku"_s, T}, {u"num"_s, I}, {u"Uniqid"_s, Id},
};
const ColumnDef oldcodeColumn{u"oldcode"_s, T};

// Inserts the row unless the setting has one: one statement, so two starts at once cannot both insert.
void insertParameter(const QSqlDatabase& db, const Params::Default& row)
{
    exec(db, Params::insertMissingSql(),
         {static_cast<int>(row.nm), row.value, row.description, static_cast<int>(row.nm)});
}

const Params::Default& storeDefault(ParamNo nm)
{
    for (const Params::Default& row : Params::storeDefaults()) {
        if (row.nm == nm)
            return row;
    }
    Q_UNREACHABLE();
}

bool parameterExists(const QSqlDatabase& db, ParamNo nm)
{
    return SqlUtil::scalar(db, u"SELECT 1 FROM _Parameter WHERE NM = ?"_s, {static_cast<int>(nm)}).isValid();
}

// The rows of a new store; the target groups and the uniqueness option come with their migration steps.
void createParameterRows(const QSqlDatabase& db)
{
    for (const Params::Default& row : Params::storeDefaults()) {
        if (row.nm != ParamNo::TargetGroups && row.nm != ParamNo::HideNonUnique)
            insertParameter(db, row);
    }
}

} // namespace

const QList<IndexDef>& indexes()
{
    static const QList<IndexDef> list = [] {
        const QStringList columnLists = {
            u"outer_id,color,sku"_s,
            u"sku"_s,
            u"outer_id,color,sku,outer_id_sku"_s,
            u"outer_id,outer_id_sku"_s,
            u"outer_id,color,outer_id_sku"_s,
            u"oldcode,color,sku"_s,
            u"oldcode,color"_s,
            u"oldcode,sku"_s,
        };
        QList<IndexDef> defs;
        for (const QString& table : {u"Source"_s, u"Object"_s}) {
            for (int i = 0; i < columnLists.size(); ++i)
                defs.append({u"IX_%1_%2"_s.arg(table).arg(i + 1, 2, 10, QLatin1Char('0')), u"TB_"_s + table,
                             columnLists.at(i)});
        }
        defs.append({u"IX_Source_Tmp_01"_s, u"TB_Source_Tmp"_s, u"PKValue"_s});
        defs.append({u"IX_Object_Tmp_01"_s, u"TB_Object_Tmp"_s, u"PKValue"_s});
        defs.append({u"IX_SendJournal_01"_s, u"_SendJournal"_s, u"State,Account"_s});
        defs.append({u"IX_SendJournal_02"_s, u"_SendJournal"_s, u"RunId"_s});
        return defs;
    }();
    return list;
}

const IndexDef* findIndex(const QString& name)
{
    for (const IndexDef& def : indexes()) {
        if (def.name == name)
            return &def;
    }
    return nullptr;
}

void ensureIndex(const QSqlDatabase& db, const IndexDef& index)
{
    if (!SqlUtil::indexExists(db, index.name))
        exec(db, u"CREATE INDEX "_s + index.name + u" ON "_s + index.table + u'(' + index.columns + u')');
}

bool isEmpty(const QSqlDatabase& db)
{
    return !SqlUtil::scalar(db, u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"_s)
                .isValid();
}

void createBaseTables(const QSqlDatabase& db)
{
    StoreTransaction::run(db, [&db] {
        // The SKU row columns TB_Source and TB_Object share.
        const QList<ColumnDef> skuRow = {
            {u"title"_s, T}, {u"outer_id"_s, T}, {u"color"_s, T},   {u"sku"_s, T},    {u"outer_id_sku"_s, T},
            {u"num"_s, I},   {u"price"_s, M},    {u"num_iid"_s, T}, {u"sku_id"_s, T}, {u"approve_status"_s, T},
        };
        exec(db,
             createTableSql(u"TB_Source"_s,
                            QList<ColumnDef>{{u"Uniqid"_s, Id}, {u"bCheck"_s, I}} + skuRow
                                + QList<ColumnDef>{{u"nick"_s, T}}));
        // bCheck 1: a fresh row has had no incremental upload yet.
        exec(db,
             createTableSql(u"TB_Object"_s,
                            QList<ColumnDef>{{u"Uniqid"_s, Id}, {u"UserID"_s, T}, {u"bCheck"_s, SqlUtil::intColumn(1)}}
                                + skuRow));
        // bCheck 1: an item the user adds is followed.
        exec(db,
             createTableSql(u"TB_URL"_s,
                            {{u"Uniqid"_s, Id},
                             {u"uGroup"_s, I},
                             {u"bCheck"_s, SqlUtil::intColumn(1)},
                             {u"num_iid"_s, T},
                             {u"detail_url"_s, T},
                             {u"title"_s, T},
                             {u"nick"_s, T},
                             {u"approve_status"_s, T},
                             {u"outer_id"_s, T},
                             {u"outer_id2"_s, T}}));
        exec(db, createTableSql(u"TB_Groups"_s, {{u"Uniqid"_s, Id}, {u"GroupName"_s, T}}));
        exec(db,
             createTableSql(u"_Parameter"_s,
                            {{u"NM"_s, u"INTEGER NOT NULL"_s}, {u"ParaValue"_s, T}, {u"ParaDesc"_s, T}}));
        exec(db,
             createTableSql(u"_Account"_s,
                            {{u"Uniqid"_s, Id}, {u"UserName"_s, T}, {u"Password"_s, T}, {u"remark"_s, T}}));
        exec(db, createTableSql(u"_AppKey"_s, {{u"bCheck"_s, I}, {u"appkey"_s, T}, {u"AppSecret"_s, T}}));

        createParameterRows(db);
        exec(db, u"INSERT INTO _AppKey (bCheck, appkey, AppSecret) VALUES (0, '', '')"_s);
        exec(db, u"INSERT INTO TB_Groups (GroupName) VALUES (?)"_s, {u"默认组"_s});
    });
}

MigrationResult migrate(const QSqlDatabase& db)
{
    MigrationResult result;
    const QList<std::function<void()>> steps = {
        // 1
        [&] {
            ensureTable(db, u"TB_Source_Price"_s, {{u"outer_id"_s, T}, {u"Price"_s, M}, {u"Uniqid"_s, Id}});
        },
        // 2 - 5
        [&] {
            ensureColumn(db, u"TB_Source"_s, {u"sku_properties"_s, T});
        },
        [&] { ensureColumn(db, u"TB_Source"_s, oldcodeColumn); },
        [&] {
            ensureColumn(db, u"TB_Object"_s, {u"sku_properties"_s, T});
        },
        [&] { ensureColumn(db, u"TB_Object"_s, oldcodeColumn); },
        // 6
        [&] {
            ensureColumn(db, u"TB_URL"_s, {u"Tag"_s, I});
        },
        // 7: the option "不显示不是唯一关联值的宝贝"; a damaged value counts as off.
        [&] {
            const QVariant value = SqlUtil::scalar(db, u"SELECT ParaValue FROM _Parameter WHERE NM = ?"_s,
                                                   {static_cast<int>(ParamNo::HideNonUnique)});
            if (!value.isValid()) {
                insertParameter(db, storeDefault(ParamNo::HideNonUnique));
                result.hideNonUniqueValue = 0;
            } else {
                result.hideNonUniqueValue = value.toString().trimmed().toInt();
            }
        },
        // 8: the target list's groups; the column, its first group and its saved selection come together.
        [&] {
            if (SqlUtil::columnExists(db, u"TB_Groups"_s, u"Tag"_s))
                return;
            StoreTransaction::run(db, [&] {
                ensureColumn(db, u"TB_Groups"_s, {u"Tag"_s, I});
                exec(db, u"INSERT INTO TB_Groups (GroupName, Tag) VALUES (?, 1)"_s, {u"默认组"_s});
                if (!parameterExists(db, ParamNo::TargetGroups))
                    insertParameter(
                        db, {ParamNo::TargetGroups, u"默认组"_s, storeDefault(ParamNo::TargetGroups).description});
            });
        },
        // 9
        [&] {
            ensureTable(db, u"TB_Source_Stock"_s, stockColumns);
            ensureColumn(db, u"TB_Source_Stock"_s, oldcodeColumn);
        },
        // 10, 11
        [&] {
            ensureColumn(db, u"TB_Source"_s, {u"is_fenxiao"_s, I});
        },
        [&] {
            ensureColumn(db, u"TB_Object"_s, {u"is_fenxiao"_s, I});
        },
        // 12
        [&] {
            for (const IndexDef& index : indexes()) {
                if (index.table == u"TB_Source"_s || index.table == u"TB_Object"_s)
                    ensureIndex(db, index);
            }
        },
        // 13
        [&] {
            ensureTable(db, u"TB_Object_Inventory"_s,
                        {{u"bcheck"_s, SqlUtil::intColumn(1)},
                         {u"title"_s, T},
                         {u"outer_id"_s, T},
                         {u"color"_s, T},
                         {u"sku"_s, T},
                         {u"outer_id_sku"_s, T},
                         {u"num"_s, I},
                         {u"Price"_s, M},
                         {u"num_iid"_s, T},
                         {u"sku_id"_s, T},
                         {u"approve_status"_s, T},
                         {u"nick"_s, T},
                         {u"delist_time"_s, DateTime},
                         {u"has_showcase"_s, T},
                         {u"list_time"_s, DateTime},
                         {u"valid_thru"_s, I},
                         {u"seller_cids"_s, T},
                         {u"Uniqid"_s, Id}});
        },
        // 14
        [&] {
            ensureTable(db, u"TB_Object_Tmp"_s, {{u"PKValue"_s, T}});
            ensureTable(db, u"TB_Source_Tmp"_s, {{u"PKValue"_s, T}});
        },
        // 15
        [&] {
            ensureIndex(db, *findIndex(u"IX_Source_Tmp_01"_s));
            ensureIndex(db, *findIndex(u"IX_Object_Tmp_01"_s));
        },
        // 16
        [&] {
            ensureTable(db, u"TB_Source_Stock_Tmp"_s, stockColumns);
            ensureColumn(db, u"TB_Source_Stock_Tmp"_s, oldcodeColumn);
        },
        // 17
        [&] {
            ensureTable(db, u"TB_Source_Promotion"_s,
                        {{u"start_time"_s, DateTime},
                         {u"end_time"_s, DateTime},
                         {u"promotion_id"_s, T},
                         {u"name"_s, T},
                         {u"descr"_s, T},
                         {u"sku_id"_s, T},
                         {u"Price"_s, M},
                         {u"Uniqid"_s, Id}});
        },
        // 18, 19
        [&] {
            ensureColumn(db, u"TB_Source"_s, {u"Promo_Price"_s, M});
        },
        [&] {
            ensureColumn(db, u"TB_Object"_s, {u"Promo_Price"_s, M});
        },
        // 20: the send journal of the requests that change the shop, by run.
        [&] {
            StoreTransaction::run(db, [&] {
                ensureTable(db, u"_SendRun"_s,
                            {{u"RunId"_s, Id},
                             {u"StartedAt"_s, DateTime},
                             {u"Kind"_s, T},
                             {u"Account"_s, T},
                             {u"UndoOf"_s, I}});
                ensureTable(db, u"_SendJournal"_s,
                            {{u"Uniqid"_s, Id},
                             {u"RunId"_s, I},
                             {u"SentAt"_s, DateTime},
                             {u"Account"_s, T},
                             {u"Kind"_s, T},
                             {u"num_iid"_s, T},
                             {u"sku_id"_s, T},
                             {u"title"_s, T},
                             {u"Params"_s, T},
                             {u"Before"_s, T},
                             {u"Intended"_s, T},
                             {u"RowKey"_s, I},
                             {u"State"_s, T},
                             {u"Answer"_s, T},
                             {u"SettledAt"_s, DateTime}});
                ensureIndex(db, *findIndex(u"IX_SendJournal_01"_s));
                ensureIndex(db, *findIndex(u"IX_SendJournal_02"_s));
            });
        },
        // 21: one row per numbered setting. Two starts at once could each add a missing row; the row the
        // program has been reading (the first) is kept.
        [&] {
            if (SqlUtil::indexExists(db, u"IX_Parameter_NM"_s))
                return;
            exec(db, u"DELETE FROM _Parameter WHERE rowid NOT IN (SELECT MIN(rowid) FROM _Parameter GROUP BY NM)"_s);
            exec(db, u"CREATE UNIQUE INDEX IX_Parameter_NM ON _Parameter(NM)"_s);
        },
        // 22: where each secret lives, and the store's own part of its keychain entries' names. The passwords
        // of older stores are enciphered in the store and their app secret is as typed; the start moves
        // them into the system keychain.
        [&] {
            ensureColumn(db, u"_Account"_s,
                         {u"PasswordPlace"_s, SqlUtil::intColumn(static_cast<int>(SecretPlace::Enciphered))});
            ensureColumn(db, u"_AppKey"_s,
                         {u"SecretPlace"_s, SqlUtil::intColumn(static_cast<int>(SecretPlace::Clear))});
            // A name of its own: two data folders never share or delete each other's entries.
            if (!parameterExists(db, ParamNo::SecretStoreId))
                insertParameter(db,
                                {ParamNo::SecretStoreId, QUuid::createUuid().toString(QUuid::Id128),
                                 u"系统钥匙串中本数据文件的名称"_s});
        },
        // 23: an undo entry names the entry of the upload it takes back, so that a partial undo can be
        // finished; a quantity update keeps when the shop says the item last changed before it left, so that
        // reading the shop afterwards can tell a request that never arrived.
        [&] {
            ensureColumn(db, u"_SendJournal"_s, {u"UndoesEntry"_s, SqlUtil::intColumn(0)});
            ensureColumn(db, u"_SendJournal"_s, {u"ShopModified"_s, T});
        },
        // 24: the run log of the sync plan's runs and of the user's downloads and uploads.
        [&] {
            ensureTable(db, u"_SyncLog"_s,
                        {{u"Uniqid"_s, Id},
                         {u"ByPlan"_s, I},
                         {u"Account"_s, T},
                         {u"What"_s, T},
                         {u"StartedAt"_s, DateTime},
                         {u"EndedAt"_s, DateTime},
                         {u"Items"_s, I},
                         {u"Skus"_s, I},
                         {u"Sent"_s, I},
                         {u"Applied"_s, I},
                         {u"Refused"_s, I},
                         {u"Held"_s, I},
                         {u"Banned"_s, I},
                         {u"Ending"_s, T},
                         {u"Reason"_s, T},
                         {u"Details"_s, T},
                         {u"Notices"_s, T}});
        },
        // 25: item ids stored with the tail of an address ("123&spm=x") before addresses were checked: each
        // one failed every download of the list. Cut to the id they start with; one that starts with none (or
        // whose digits go on as something else), or that becomes an id the list already holds, is dropped.
        [&] {
            QSqlQuery bad = exec(db,
                                 u"SELECT Uniqid, Tag, num_iid FROM TB_URL WHERE trim(num_iid) <> '' "
                                 u"AND num_iid GLOB '*[^0-9]*' ORDER BY Uniqid"_s);
            struct Bad
            {
                qint64 key;
                QVariant tag;
                QString id;
            };
            QList<Bad> rows;
            while (bad.next())
                rows << Bad{bad.value(0).toLongLong(), bad.value(1), bad.value(2).toString()};
            bad.finish();
            for (const Bad& row : rows) {
                const QString digits = ItemNumber::mended(row.id);
                const bool taken = !digits.isEmpty()
                    && SqlUtil::scalar(db, u"SELECT 1 FROM TB_URL WHERE Tag = ? AND num_iid = ? AND Uniqid <> ?"_s,
                                       {row.tag, digits, row.key})
                           .isValid();
                if (digits.isEmpty() || taken) {
                    exec(db, u"DELETE FROM TB_URL WHERE Uniqid = ?"_s, {row.key});
                    ++result.droppedItemIds;
                } else {
                    exec(db, u"UPDATE TB_URL SET num_iid = ? WHERE Uniqid = ?"_s, {digits, row.key});
                    ++result.mendedItemIds;
                }
            }
        },
        // Last: a store that lost rows of its settings gets them back, so that no setting is silently
        // never stored.
        [&] {
            StoreTransaction::run(db, [&] {
                for (const Params::Default& row : Params::storeDefaults()) {
                    if (!parameterExists(db, row.nm))
                        insertParameter(db, row);
                }
            });
        },
    };

    for (const auto& step : steps) {
        try {
            // A failing step leaves nothing half done.
            StoreTransaction::run(db, step);
        } catch (const SqlUtil::SqlError& e) {
            result.ok = false;
            result.error = e.message;
            return result;
        }
    }
    return result;
}

} // namespace StoreSchema
