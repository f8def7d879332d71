#pragma once

#include "source/ListTag.h"
#include "store/ListQuery.h"
#include "store/ParamNo.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUrl>

// One configured item (a TB_URL row) as the item-list window shows it.
struct ItemListRow
{
    qint64 uniqid = 0;
    bool checked = false;
    QString numIid;
    QString detailUrl;
    QString title;
    QString nick;
    QString approveStatus;
    QString outerId;
    QString outerId2;

    // Empty when the custom code is "null" (any case), else the custom code when there is one, else
    // outer_id; trimmed.
    QString displayedCode() const;
    // "销售中" / "已下架" for the two states TOP reports, the stored text otherwise.
    QString statusText() const;
};

struct ItemGroup
{
    qint64 uniqid = 0;
    QString name; // trimmed
};

// What the list shows: the checked groups (all groups of the list when none), an optional keyword and
// the option that keeps only the items whose codes the other list lacks.
struct ItemListFilter
{
    QStringList groups;
    QString keyword;
    bool lacksOnly = false;
};

// The store side of one item list (TB_URL rows of one tag, in the groups of TB_Groups with that tag):
// groups, the rows query and every change the item-list window makes. Every value is a bound parameter;
// failures throw SqlUtil::SqlError.
class ItemListStore
{
public:
    ItemListStore(QSqlDatabase db, ListTag listTag);

    ListTag listTag() const { return m_tag; }
    ListTag otherTag() const { return m_tag == ListTag::Source ? ListTag::Target : ListTag::Source; }
    // The setting that remembers the checked groups of this list.
    ParamNo selectionParam() const { return m_tag == ListTag::Source ? ParamNo::SourceGroups : ParamNo::TargetGroups; }

    // The custom code that stands for "merchant code set to empty": "null" in any letter case.
    static QString nullCode();
    static bool isNullCode(const QString& code);

    // Groups of this list in store order.
    QList<ItemGroup> groups() const;
    // 0 when this list has no group of that name.
    qint64 groupId(const QString& name) const;
    // Whether another group of this list (not the one named except) has that name; names compare
    // trimmed and without regard to ASCII case.
    bool groupExists(const QString& name, const QString& except = QString()) const;
    qint64 createGroup(const QString& name);
    void renameGroup(const QString& oldName, const QString& newName);
    // Deletes the groups and every item in them.
    void deleteGroups(const QStringList& names);

    QStringList savedSelection() const;
    void saveSelection(const QStringList& names) const;

    // The rows query of a filter (ordered by outer_id) and the count of its rows, with their bound values.
    ListQuery rowsQuery(const ItemListFilter& filter) const;
    // One row of the rows query.
    static ItemListRow readRow(const QSqlQuery& query);
    // Rows of the filter, ordered by outer_id.
    QList<ItemListRow> rows(const ItemListFilter& filter) const;
    // Every item of this list.
    int total() const;

    void saveChecks(const QList<std::pair<qint64, bool>>& checks);
    void deleteItems(const QList<qint64>& keys);
    void clearCodes(const QList<qint64>& keys);
    // Custom code "null": the merchant code of the item's SKU rows is set to empty.
    void setCodesEmpty(const QList<qint64>& keys);
    // Whether another item of this list already carries that custom code ("null" is never taken).
    bool customCodeTaken(qint64 key, const QString& code) const;
    void setCustomCode(qint64 key, const QString& code);
    void generateCodes(const QList<qint64>& keys);
    // Each item takes the trimmed custom code of the first source item with the same (non-empty) title.
    void codesFromSourceTitles(const QList<qint64>& keys);
    void moveToGroup(const QList<qint64>& keys, qint64 groupId);

    struct NewItem
    {
        QString numIid;
        QString detailUrl;
    };
    // Inserts the items whose id this list does not hold yet (in any group); returns how many were added.
    int addItems(const QList<NewItem>& items, qint64 groupId);

    // "VN" and the key right-aligned in ten digits.
    static QString generatedCode(qint64 uniqid);
    // The texts a list row shows: displayed code, id, title, address, status text, nick.
    static QStringList cellsOf(const ItemListRow& row);

private:
    void updateEach(const QString& sql, const QList<qint64>& keys, const QVariantList& leading = {});

    int tagValue() const { return static_cast<int>(m_tag); }

    QSqlDatabase m_db;
    ListTag m_tag;
};
