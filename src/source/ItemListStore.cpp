/*
 * Reads and changes the grouped item lists kept in TB_Groups and TB_URL, one store object per list
 * tag. Each query carries tagValue() so the source and target lists stay apart. Group names are
 * compared trimmed and without regard to letter case, and the checked groups are kept as one
 * comma-joined setting through Params. rowsQuery builds one WHERE clause shared by the count and
 * the row query. Most batch changes run one prepared statement per key inside a single
 * StoreTransaction.
 */
#include "source/ItemListStore.h"

#include "store/Params.h"
#include "store/SqlUtil.h"
#include "store/StoreTransaction.h"

using namespace Qt::StringLiterals;
using SqlUtil::exec;
using SqlUtil::scalar;

namespace {

// "?, ?, ?" for n values.
QString placeholders(qsizetype n)
{
    // For example, n = 3 gives "?, ?, ?". Both callers skip it when there are no names.
    QStringList marks;
    marks.fill(u"?"_s, n);
    return marks.join(u", "_s);
}

} // namespace

QString ItemListStore::nullCode()
{
    return u"null"_s;
}

bool ItemListStore::isNullCode(const QString& code)
{
    // Surrounding spaces and letter case are ignored, so " NULL " counts as the marker.
    return code.trimmed().compare(nullCode(), Qt::CaseInsensitive) == 0;
}

QString ItemListRow::displayedCode() const
{
    // outer_id2 overrides outer_id, and the marker hides both. outer_id "A1" with an empty
    // outer_id2 shows "A1"; outer_id2 "null" shows nothing even when outer_id is set.
    if (ItemListStore::isNullCode(outerId2))
        return QString();
    return (outerId2.isEmpty() ? outerId : outerId2).trimmed();
}

QString ItemListRow::statusText() const
{
    if (approveStatus == u"onsale"_s)
        return u"销售中"_s;
    if (approveStatus == u"instock"_s)
        return u"已下架"_s;
    // Any other status is shown as stored.
    return approveStatus;
}

ItemListStore::ItemListStore(QSqlDatabase db, ListTag listTag)
    : m_db(std::move(db))
    , m_tag(listTag)
{
}

QList<ItemGroup> ItemListStore::groups() const
{
    QSqlQuery query
        = exec(m_db, u"SELECT Uniqid, trim(GroupName) FROM TB_Groups WHERE Tag = ? ORDER BY Uniqid"_s, {tagValue()});
    QList<ItemGroup> list;
    while (query.next())
        list.append({query.value(0).toLongLong(), query.value(1).toString()});
    return list;
}

qint64 ItemListStore::groupId(const QString& name) const
{
    // When several groups share a name in different letter cases, the oldest one (lowest Uniqid)
    // is taken.
    return scalar(m_db,
                  u"SELECT Uniqid FROM TB_Groups WHERE Tag = ? AND trim(GroupName) = ? COLLATE NOCASE "
                  u"ORDER BY Uniqid LIMIT 1"_s,
                  {tagValue(), name.trimmed()})
        .toLongLong();
}

bool ItemListStore::groupExists(const QString& name, const QString& except) const
{
    // except lets a rename leave the group's own current name out, so only a different group
    // counts as a clash. A found row gives a valid value.
    return scalar(m_db,
                  u"SELECT 1 FROM TB_Groups WHERE Tag = ? AND trim(GroupName) = ? COLLATE NOCASE "
                  u"AND trim(GroupName) <> ? COLLATE NOCASE"_s,
                  {tagValue(), name.trimmed(), except.trimmed()})
        .isValid();
}

qint64 ItemListStore::createGroup(const QString& name)
{
    QSqlQuery query
        = exec(m_db, u"INSERT INTO TB_Groups (GroupName, Tag) VALUES (?, ?)"_s, {name.trimmed(), tagValue()});
    return query.lastInsertId().toLongLong();
}

void ItemListStore::renameGroup(const QString& oldName, const QString& newName)
{
    exec(m_db, u"UPDATE TB_Groups SET GroupName = ? WHERE Tag = ? AND trim(GroupName) = ? COLLATE NOCASE"_s,
         {newName.trimmed(), tagValue(), oldName.trimmed()});
}

void ItemListStore::deleteGroups(const QStringList& names)
{
    if (names.isEmpty())
        return;
    QVariantList values{tagValue()};
    for (const QString& name : names)
        values.append(name.trimmed());
    // The subquery selecting the list's named groups appears in both statements, and each
    // statement gets the same values for it. Items are deleted before their groups, inside one
    // transaction.
    const QString groupsOfList = u"SELECT Uniqid FROM TB_Groups WHERE Tag = ? AND trim(GroupName) COLLATE NOCASE IN ("_s
        + placeholders(names.size()) + u')';
    StoreTransaction::run(m_db, [&] {
        exec(m_db, u"DELETE FROM TB_URL WHERE uGroup IN ("_s + groupsOfList + u')', values);
        exec(m_db, u"DELETE FROM TB_Groups WHERE Uniqid IN ("_s + groupsOfList + u')', values);
    });
}

QStringList ItemListStore::savedSelection() const
{
    // Empty parts and the spaces around names are dropped: "A, ,B" gives {A, B}.
    const QString saved = Params(m_db).GetParam(selectionParam());
    QStringList names;
    for (const QString& part : saved.split(u',')) {
        if (!part.trimmed().isEmpty())
            names.append(part.trimmed());
    }
    return names;
}

void ItemListStore::saveSelection(const QStringList& names) const
{
    const Params params(m_db);
    // A missing setting is created first, with a caption naming the list. If it cannot be created,
    // this throws so that guarded callers show the error.
    if (!params.EnsureParam(selectionParam(), QString(), m_tag == ListTag::Source ? u"URL分组"_s : u"URL分组2"_s))
        throw SqlUtil::SqlError(u"cannot create the setting of the checked groups"_s);
    params.storeParam(selectionParam(), names.join(u','));
}

ListQuery ItemListStore::rowsQuery(const ItemListFilter& filter) const
{
    // The group test sits inside the subquery. With no group names given, every group of this list
    // qualifies.
    QString where = u" FROM TB_URL u WHERE u.uGroup IN (SELECT g.Uniqid FROM TB_Groups g WHERE g.Tag = ?"_s;
    QVariantList values{tagValue()};
    if (!filter.groups.isEmpty()) {
        where += u" AND trim(g.GroupName) COLLATE NOCASE IN ("_s + placeholders(filter.groups.size()) + u')';
        for (const QString& name : filter.groups)
            values.append(name.trimmed());
    }
    where += u')';
    if (!filter.keyword.isEmpty()) {
        // The keyword goes in as a LIKE pattern: "%" and "_" typed in it act as wildcards.
        where += u" AND (u.outer_id LIKE ? OR u.outer_id2 LIKE ? OR u.num_iid LIKE ? OR u.title LIKE ? "
                 u"OR u.detail_url LIKE ?)"_s;
        const QString pattern = u'%' + filter.keyword + u'%';
        // Five placeholders, one per searched column, each get the same pattern: keyword "ab"
        // becomes "%ab%".
        for (int i = 0; i < 5; ++i)
            values.append(pattern);
    }
    // Keeps rows whose codes are empty or missing from the other list's effective codes, which are
    // outer_id2 when set and outer_id otherwise. The subquery appears twice, so the other tag is
    // appended twice.
    if (filter.lacksOnly) {
        const QString otherCodes = u"(SELECT CASE WHEN o.outer_id2 <> '' THEN o.outer_id2 ELSE o.outer_id END "
                                   u"FROM TB_URL o WHERE o.Tag = ?)"_s;
        where += u" AND (u.outer_id = '' OR u.outer_id NOT IN "_s + otherCodes + u") AND (u.outer_id2 = '' OR "_s
            + u"u.outer_id2 NOT IN "_s + otherCodes + u')';
        values.append(static_cast<int>(otherTag()));
        values.append(static_cast<int>(otherTag()));
    }
    // The count and the row query share the same where text and values, so they always describe
    // the same rows. Rows are ordered by outer_id, then by Uniqid.
    return {u"SELECT COUNT(*)"_s + where,
            u"SELECT u.Uniqid, u.bCheck, u.num_iid, u.detail_url, u.title, u.nick, u.approve_status, u.outer_id, "
            u"u.outer_id2"_s
                + where + u" ORDER BY u.outer_id, u.Uniqid"_s,
            values};
}

ItemListRow ItemListStore::readRow(const QSqlQuery& query)
{
    ItemListRow row;
    row.uniqid = query.value(0).toLongLong();
    // The columns are read in the order of the SELECT in rowsQuery. bCheck counts as checked only
    // when it is exactly 1.
    row.checked = query.value(1).toInt() == 1;
    row.numIid = query.value(2).toString();
    row.detailUrl = query.value(3).toString();
    row.title = query.value(4).toString();
    row.nick = query.value(5).toString();
    row.approveStatus = query.value(6).toString();
    row.outerId = query.value(7).toString();
    row.outerId2 = query.value(8).toString();
    return row;
}

QList<ItemListRow> ItemListStore::rows(const ItemListFilter& filter) const
{
    const ListQuery q = rowsQuery(filter);
    QSqlQuery query = exec(m_db, q.sql, q.values);
    QList<ItemListRow> list;
    while (query.next())
        list.append(readRow(query));
    return list;
}

int ItemListStore::total() const
{
    return scalar(m_db, u"SELECT COUNT(*) FROM TB_URL WHERE Tag = ?"_s, {tagValue()}).toInt();
}

void ItemListStore::updateEach(const QString& sql, const QList<qint64>& keys, const QVariantList& leading)
{
    // leading values come before the key, to match statements whose last placeholder is Uniqid.
    // All keys are handled in one transaction.
    StoreTransaction::run(m_db, [&] {
        PreparedStatement statement(m_db, sql);
        for (qint64 key : keys) {
            QVariantList values = leading;
            values.append(key);
            statement.run(values);
        }
    });
}

void ItemListStore::saveChecks(const QList<std::pair<qint64, bool>>& checks)
{
    StoreTransaction::run(m_db, [&] {
        PreparedStatement statement(m_db, u"UPDATE TB_URL SET bCheck = ? WHERE Uniqid = ?"_s);
        for (const auto& [key, checked] : checks)
            statement.run({checked ? 1 : 0, key});
    });
}

void ItemListStore::deleteItems(const QList<qint64>& keys)
{
    updateEach(u"DELETE FROM TB_URL WHERE Uniqid = ?"_s, keys);
}

void ItemListStore::clearCodes(const QList<qint64>& keys)
{
    updateEach(u"UPDATE TB_URL SET outer_id = '', outer_id2 = '' WHERE Uniqid = ?"_s, keys);
}

void ItemListStore::setCodesEmpty(const QList<qint64>& keys)
{
    // This stores the null marker rather than empty text, so displayedCode hides outer_id as well.
    updateEach(u"UPDATE TB_URL SET outer_id2 = ? WHERE Uniqid = ?"_s, keys, {nullCode()});
}

bool ItemListStore::customCodeTaken(qint64 key, const QString& code) const
{
    // The column compares without regard to letter case, as the "null" rule does.
    return scalar(m_db,
                  u"SELECT 1 FROM TB_URL WHERE Tag = ? AND Uniqid <> ? AND outer_id2 = ? "
                  u"AND trim(outer_id2) <> ? COLLATE NOCASE"_s,
                  {tagValue(), key, code, nullCode()})
        .isValid();
}

void ItemListStore::setCustomCode(qint64 key, const QString& code)
{
    exec(m_db, u"UPDATE TB_URL SET outer_id = ?, outer_id2 = ? WHERE Uniqid = ?"_s, {code, code, key});
}

QString ItemListStore::generatedCode(qint64 uniqid)
{
    // For example, Uniqid 42 gives "VN0000000042". Longer ids keep all their digits, because
    // rightJustified does not truncate here.
    return u"VN"_s + QString::number(uniqid).rightJustified(10, u'0');
}

void ItemListStore::generateCodes(const QList<qint64>& keys)
{
    StoreTransaction::run(m_db, [&] {
        PreparedStatement statement(m_db, u"UPDATE TB_URL SET outer_id2 = ? WHERE Uniqid = ?"_s);
        for (qint64 key : keys)
            statement.run({generatedCode(key), key});
    });
}

// Each selected row takes the trimmed outer_id2 of the first source-list item whose title matches
// exactly, letter case included, or an empty code when none matches.
void ItemListStore::codesFromSourceTitles(const QList<qint64>& keys)
{
    // An item without a title (added by address, not downloaded yet) matches nothing: it would otherwise
    // take the code of whichever untitled source item comes first.
    updateEach(u"UPDATE TB_URL SET outer_id2 = COALESCE((SELECT trim(s.outer_id2) FROM TB_URL s "
               u"WHERE s.Tag = ? AND s.title <> '' AND s.title = TB_URL.title COLLATE BINARY "
               u"ORDER BY s.Uniqid LIMIT 1), '') WHERE Uniqid = ?"_s,
               keys, {static_cast<int>(ListTag::Source)});
}

void ItemListStore::moveToGroup(const QList<qint64>& keys, qint64 groupId)
{
    updateEach(u"UPDATE TB_URL SET uGroup = ? WHERE Uniqid = ?"_s, keys, {groupId});
}

int ItemListStore::addItems(const QList<NewItem>& items, qint64 groupId)
{
    int added = 0;
    StoreTransaction::run(m_db, [&] {
        // An item whose number already exists anywhere in this list is skipped. Repeats within
        // items are skipped too, because earlier inserts are visible in the same transaction.
        // Three items with two already present returns 1.
        PreparedStatement present(m_db, u"SELECT 1 FROM TB_URL WHERE Tag = ? AND num_iid = ? LIMIT 1"_s);
        PreparedStatement insert(m_db, u"INSERT INTO TB_URL (Tag, uGroup, num_iid, detail_url) VALUES (?, ?, ?, ?)"_s);
        for (const NewItem& item : items) {
            QSqlQuery& found = present.run({tagValue(), item.numIid});
            const bool exists = found.next();
            // finish releases the lookup's result before the statement runs again.
            found.finish();
            if (exists)
                continue;
            insert.run({tagValue(), groupId, item.numIid, item.detailUrl});
            ++added;
        }
    });
    return added;
}

QStringList ItemListStore::cellsOf(const ItemListRow& row)
{
    // The cells follow the order of ItemListPresenter::Column: code, number, title, address,
    // status, nick.
    return {row.displayedCode(), row.numIid, row.title, row.detailUrl, row.statusText(), row.nick};
}
