/*
 * Non-GUI unit tests for the item-list store and its helpers. They cover row filters by checked
 * group, keyword and lacks flag; effective and custom merchant codes; group rename and delete;
 * saved selections; adding items; address checks and their warnings; web-page URL checks; percent
 * encoding; sorting in ReportListModel; and placing the busy panel. init builds a fresh temporary
 * store, a scripted prompt and the main store for each test function, and cleanup destroys them in
 * reverse order, so no test sees another's rows. The group and item helpers insert rows into
 * TB_Groups and TB_URL with plain SQL rather than through ItemListStore.
 */
#include "common/ReportListModel.h"
#include "common/WebAddress.h"
#include "source/ItemAddressCheck.h"
#include "source/ItemListStore.h"
#include "source/PercentEncode.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/ScriptedPrompt.h"
#include "support/TempStore.h"
#include "widgets/BusyPanelPlace.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Base addresses of the two accepted item pages. item() builds every detail_url from ItemUrl plus
// "?id=" and the item id, and ItemAddressCheck is given both addresses.
const QString ItemUrl = u"http://item.taobao.com/item.htm"_s;
const QString MallUrl = u"http://detail.tmall.com/item.htm"_s;
} // namespace

class TestItemList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void testRowsOfGroups_data();
    void testRowsOfGroups();
    void testKeyword_data();
    void testKeyword();
    void testNullCustomCode();
    void testCustomCodeTaken_data();
    void testCustomCodeTaken();
    void testGeneratedCode_data();
    void testGeneratedCode();
    void testCodesFromSourceTitles();
    void testRenameKeepsOtherList();
    void testDeleteGroupsKeepsOtherList();
    void testSavedSelectionPerList();
    void testAddItemsSkipsIdsOfThisListOnly();

    void testAddressLines_data();
    void testAddressLines();
    void testAddressCheck_data();
    void testAddressCheck();
    void testFailuresWarningNumbersLines();
    void testFailuresWarningStaysReadable();

    void testWebPageUrl_data();
    void testWebPageUrl();
    void testPercentEncode_data();
    void testPercentEncode();
    void testSortRows_data();
    void testSortRows();
    void testSortKeepsSelectionAndChecks();
    void testBusyPanelPlace_data();
    void testBusyPanelPlace();

private:
    qint64 group(const QString& name, int tag);
    qint64 item(int tag, qint64 groupId, const QString& numIid, const QString& outerId = QString(),
                const QString& outerId2 = QString(), const QString& title = QString());
    QString valueOf(const QString& column, qint64 key);
    static QStringList ids(const QList<ItemListRow>& rows);
    // The rows of a filter by id, and the count the list fill announces for them.
    void expectRows(int tag, const ItemListFilter& filter, const QStringList& expected);

    // Owned per test function. The store is built from a reference to the prompt, so cleanup
    // resets m_store before m_prompt, and resets m_temp last.
    std::unique_ptr<TempStore> m_temp;
    std::unique_ptr<ScriptedPrompt> m_prompt;
    std::unique_ptr<TADOMain> m_store;
};

void TestItemList::init()
{
    m_temp = std::make_unique<TempStore>();
    m_prompt = std::make_unique<ScriptedPrompt>();
    m_store = std::make_unique<TADOMain>(*m_prompt);
    // On failure the message is the text of the last prompt entry, so an error the store raised
    // while creating its file shows up in the test log.
    QVERIFY2(m_store->DataModuleCreate(m_temp->storeFile()), qPrintable(m_prompt->last().text));
}

void TestItemList::cleanup()
{
    m_store.reset();
    m_prompt.reset();
    m_temp.reset();
}

// Tag 0 is the source list and tag 1 the target list, matching how ListTag::Source and
// ListTag::Target are used with those numbers below. Returns the new group key from lastInsertId.
qint64 TestItemList::group(const QString& name, int tag)
{
    return SqlUtil::exec(m_store->db(), u"INSERT INTO TB_Groups (GroupName, Tag) VALUES (?, ?)"_s, {name, tag})
        .lastInsertId()
        .toLongLong();
}

// Returns the new row key, which valueOf and the tests use as Uniqid. The detail_url is always a
// web address for numIid, e.g. ItemUrl + "?id=101".
qint64 TestItemList::item(int tag, qint64 groupId, const QString& numIid, const QString& outerId,
                          const QString& outerId2, const QString& title)
{
    return SqlUtil::exec(m_store->db(),
                         u"INSERT INTO TB_URL (Tag, uGroup, num_iid, detail_url, outer_id, outer_id2, title) "
                         u"VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                         {tag, groupId, numIid, QString(ItemUrl + u"?id="_s + numIid), outerId, outerId2, title})
        .lastInsertId()
        .toLongLong();
}

// The column name is pasted into the SQL text and only the key is bound, so callers pass fixed
// column names only.
QString TestItemList::valueOf(const QString& column, qint64 key)
{
    return SqlUtil::scalar(m_store->db(), u"SELECT "_s + column + u" FROM TB_URL WHERE Uniqid = ?"_s, {key}).toString();
}

// Sorted, so comparisons do not depend on the order in which the store returns rows.
QStringList TestItemList::ids(const QList<ItemListRow>& rows)
{
    QStringList list;
    for (const ItemListRow& row : rows)
        list.append(row.numIid);
    list.sort();
    return list;
}

// Checks both ways a filter is read: the rows() list, and the countSql of rowsQuery run on its own
// with its bound values. Both must agree with the expected ids and their count.
void TestItemList::expectRows(int tag, const ItemListFilter& filter, const QStringList& expected)
{
    const ItemListStore list(m_store->db(), static_cast<ListTag>(tag));
    QCOMPARE(ids(list.rows(filter)), expected);
    const ListQuery query = list.rowsQuery(filter);
    QCOMPARE(SqlUtil::scalar(m_store->db(), query.countSql, query.values).toInt(), expected.size());
}

void TestItemList::testRowsOfGroups_data()
{
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("expected");
    // Items 1 to 3 lie in source groups big, 甲 and 乙, and item 4 lies in target group 丙. An empty
    // checked list applies no group filter, so all three source items show.
    QTest::newRow("no group checked: every item of the list") << QStringList() << QStringList{u"1"_s, u"2"_s, u"3"_s};
    QTest::newRow("one group") << QStringList{u"甲"_s} << QStringList{u"2"_s};
    QTest::newRow("two groups") << QStringList{u"甲"_s, u"乙"_s} << QStringList{u"2"_s, u"3"_s};
    // 丙 exists only as a target group, so checking it in the source list matches nothing rather
    // than pulling in item 4.
    QTest::newRow("name of the other list's group only") << QStringList{u"丙"_s} << QStringList();
    QTest::newRow("ascii case ignored") << QStringList{u"BIG"_s} << QStringList{u"1"_s};
}

void TestItemList::testRowsOfGroups()
{
    QFETCH(QStringList, checked);
    QFETCH(QStringList, expected);
    item(0, group(u"big"_s, 0), u"1"_s);
    item(0, group(u"甲"_s, 0), u"2"_s);
    item(0, group(u"乙"_s, 0), u"3"_s);
    item(1, group(u"丙"_s, 1), u"4"_s);
    // Positional filter fields: checked group names, keyword, and the flag that testNullCustomCode
    // turns on.
    expectRows(0, {checked, QString(), false}, expected);
    // total() counts the whole source list regardless of the filter, and never counts the target
    // item 4.
    QCOMPARE(ItemListStore(m_store->db(), ListTag::Source).total(), 3);
}

void TestItemList::testKeyword_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("expected");
    // Each keyword is matched without letter case against merchant code, custom code, id, address
    // and title. abc finds xABCx and CUST finds cust-9.
    QTest::newRow("merchant code") << u"abc"_s << QStringList{u"101"_s};
    QTest::newRow("custom code") << u"CUST"_s << QStringList{u"102"_s};
    QTest::newRow("id and address") << u"103"_s << QStringList{u"103"_s};
    QTest::newRow("single quote in a title") << u"O'Neil"_s << QStringList{u"104"_s};
    // % matches any run of characters: x%x finds only item 101, whose code xABCx starts and ends
    // with x.
    QTest::newRow("% is a wildcard") << u"x%x"_s << QStringList{u"101"_s};
    // _ matches exactly one character, so O_Neil finds the title O'Neil.
    QTest::newRow("_ is a wildcard") << u"O_Neil"_s << QStringList{u"104"_s};
    // Quote-laden SQL text must match no row, not all four.
    QTest::newRow("sql text finds nothing") << u"' OR '1'='1"_s << QStringList();
}

void TestItemList::testKeyword()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, expected);
    const qint64 g = group(u"g"_s, 0);
    item(0, g, u"101"_s, u"xABCx"_s);
    item(0, g, u"102"_s, QString(), u"cust-9"_s);
    item(0, g, u"103"_s);
    item(0, g, u"104"_s, QString(), QString(), u"O'Neil 连衣裙"_s);
    // Item 103 has no codes or title, so the keyword 103 finds it through its id and its address
    // ending in id=103. No other address contains 103.
    expectRows(0, {{}, keyword, false}, expected);
}

void TestItemList::testNullCustomCode()
{
    // Target effective codes: "A", "C" (custom over "B") and "null" (custom over "X").
    const qint64 t = group(u"t"_s, 1);
    item(1, t, u"91"_s, u"A"_s);
    item(1, t, u"92"_s, u"B"_s, u"C"_s);
    const qint64 nullRow = item(1, t, u"93"_s, u"X"_s, u"null"_s);
    const qint64 s = group(u"s"_s, 0);
    item(0, s, u"1"_s, u"a"_s); // in E, letter case aside
    item(0, s, u"2"_s, u"B"_s); // replaced by a custom code in the target
    item(0, s, u"3"_s, QString(), u"C"_s); // custom code in E
    item(0, s, u"4"_s, u"null"_s); // "null" counts as a code
    item(0, s, u"5"_s); // no code at all
    item(0, s, u"6"_s, u"X"_s); // hidden behind "null" in the target
    item(0, s, u"7"_s, u"Z"_s, u"A"_s); // outer_id lacking, custom code not

    // Expected: 2 (B is no effective target code), 5 (empty code) and 6 (X is hidden behind null).
    // Rows 1, 3, 4 and 7 match A, C or null.
    expectRows(0, {{}, QString(), true}, {u"2"_s, u"5"_s, u"6"_s});
    // The target checks below assume the filter worked, so the test stops here to report one
    // failure.
    if (QTest::currentTestFailed())
        return;

    const QList<ItemListRow> target = ItemListStore(m_store->db(), ListTag::Target).rows({});
    const auto shown
        = std::find_if(target.begin(), target.end(), [&](const ItemListRow& r) { return r.uniqid == nullRow; });
    QVERIFY(shown != target.end());
    // The first cell is the displayed code; for the row whose custom code is null it is empty.
    QCOMPARE(ItemListStore::cellsOf(*shown).first(), QString());
    // "null" in any letter case stands for an empty code, as the store's comparisons read it.
    ItemListRow upper = *shown;
    // The leading space also shows that the value is trimmed before it is compared with null.
    upper.outerId2 = u" NULL"_s;
    QCOMPARE(upper.displayedCode(), QString());
}

void TestItemList::testCustomCodeTaken_data()
{
    QTest::addColumn<int>("otherTag");
    QTest::addColumn<QString>("otherCode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    // Whether a typed custom code counts as taken. Another item's custom code in the same list
    // takes it, compared without letter case. Codes in the other list, and null in any case, never
    // do.
    QTest::newRow("another item's custom code") << 0 << u"K1"_s << u"K1"_s << true;
    QTest::newRow("letter case aside") << 0 << u"k1"_s << u"K1"_s << true;
    QTest::newRow("custom code in the other list") << 1 << u"K1"_s << u"K1"_s << false;
    QTest::newRow("null is never taken") << 0 << u"null"_s << u"null"_s << false;
    QTest::newRow("null in any case is never taken") << 0 << u"NULL"_s << u"Null"_s << false;
}

void TestItemList::testCustomCodeTaken()
{
    QFETCH(int, otherTag);
    QFETCH(QString, otherCode);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    // own already holds the typed code, so the check must skip the item's own row. Otherwise the
    // other-list and null rows would report taken.
    const qint64 own = item(0, group(u"s"_s, 0), u"1"_s, QString(), typed);
    item(otherTag, group(u"o"_s, otherTag), u"2"_s, QString(), otherCode);
    item(0, group(u"p"_s, 0), u"3"_s, typed); // a merchant code alone does not count
    ItemListStore list(m_store->db(), ListTag::Source);
    QCOMPARE(list.customCodeTaken(own, typed), taken);

    // setCustomCode writes the new code to both outer_id and outer_id2.
    list.setCustomCode(own, u"NEW"_s);
    QCOMPARE(valueOf(u"outer_id"_s, own), u"NEW"_s);
    QCOMPARE(valueOf(u"outer_id2"_s, own), u"NEW"_s);
}

void TestItemList::testGeneratedCode_data()
{
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QString>("code");
    // VN followed by the key zero-padded to ten digits: 42 gives VN0000000042. An 11-digit key is
    // written in full rather than cut.
    QTest::newRow("42") << qint64(42) << u"VN0000000042"_s;
    QTest::newRow("ten digits") << qint64(1234567890) << u"VN1234567890"_s;
    QTest::newRow("longer keys are not cut") << qint64(12345678901) << u"VN12345678901"_s;
}

void TestItemList::testGeneratedCode()
{
    QFETCH(qint64, key);
    QFETCH(QString, code);
    QCOMPARE(ItemListStore::generatedCode(key), code);
}

// For each target key passed in, outer_id2 becomes the trimmed custom code of a source item with
// the same title, compared with letter case. Two source items are titled Dress, and the one
// inserted first, item 1, supplies "FIRST". A case-differing title, an empty title or a matching
// source item without a custom code empties outer_id2 instead.
void TestItemList::testCodesFromSourceTitles()
{
    const qint64 s = group(u"s"_s, 0);
    item(0, s, u"1"_s, QString(), u"  FIRST "_s, u"Dress"_s);
    item(0, s, u"2"_s, QString(), u"SECOND"_s, u"Dress"_s);
    // Source item 3 has an empty title and a custom code, yet the untitled target item 13 gets no
    // code from it.
    item(0, s, u"3"_s, QString(), u"UNTITLED"_s, QString());
    // Item 4 is titled Plain but has only a merchant code, so target item 14 is emptied rather
    // than given OWN.
    item(0, s, u"4"_s, u"OWN"_s, QString(), u"Plain"_s);
    const qint64 t = group(u"t"_s, 1);
    const qint64 same = item(1, t, u"11"_s, QString(), u"OLD"_s, u"Dress"_s);
    const qint64 otherCase = item(1, t, u"12"_s, QString(), u"OLD"_s, u"dress"_s);
    const qint64 untitled = item(1, t, u"13"_s, QString(), u"OLD"_s, QString());
    const qint64 noCustom = item(1, t, u"14"_s, QString(), u"OLD"_s, u"Plain"_s);
    const qint64 untouched = item(1, t, u"15"_s, QString(), u"KEEP"_s, u"Dress"_s);

    // untouched is left out of the key list, so its KEEP code must survive even though its title
    // matches.
    ItemListStore(m_store->db(), ListTag::Target).codesFromSourceTitles({same, otherCase, untitled, noCustom});
    QCOMPARE(valueOf(u"outer_id2"_s, same), u"FIRST"_s);
    QCOMPARE(valueOf(u"outer_id2"_s, otherCase), QString());
    QCOMPARE(valueOf(u"outer_id2"_s, untitled), QString());
    QCOMPARE(valueOf(u"outer_id2"_s, noCustom), QString());
    QCOMPARE(valueOf(u"outer_id2"_s, untouched), u"KEEP"_s);
}

// Group names are unique per list only. Renaming source 甲 to 乙 is allowed although the target has
// 乙, and the target's own 甲 and 乙 keep their names and keys.
void TestItemList::testRenameKeepsOtherList()
{
    const qint64 source = group(u"甲"_s, 0);
    const qint64 target = group(u"乙"_s, 1);
    const qint64 targetTwin = group(u"甲"_s, 1);
    ItemListStore list(m_store->db(), ListTag::Source);
    QVERIFY(!list.groupExists(u"乙"_s));
    QVERIFY(list.groupExists(u"甲"_s));
    // Passing the same name as the second argument makes the existing 甲 not count, so a group can
    // be "renamed" to its own name.
    QVERIFY(!list.groupExists(u"甲"_s, u"甲"_s));
    list.renameGroup(u"甲"_s, u"乙"_s);
    QCOMPARE(list.groupId(u"乙"_s), source);
    QCOMPARE(ItemListStore(m_store->db(), ListTag::Target).groupId(u"乙"_s), target);
    QCOMPARE(ItemListStore(m_store->db(), ListTag::Target).groupId(u"甲"_s), targetTwin);
}

// Deleting source group G removes its items and its group row. The target group of the same name,
// and its item with the same id 1, stay. groupId returns 0 for a name the list no longer has.
void TestItemList::testDeleteGroupsKeepsOtherList()
{
    const qint64 gone = group(u"G"_s, 0);
    const qint64 kept = group(u"H"_s, 0);
    const qint64 twin = group(u"G"_s, 1);
    item(0, gone, u"1"_s);
    item(0, gone, u"2"_s);
    item(0, kept, u"3"_s);
    item(1, twin, u"1"_s);
    ItemListStore(m_store->db(), ListTag::Source).deleteGroups({u"G"_s});
    QCOMPARE(ids(ItemListStore(m_store->db(), ListTag::Source).rows({})), QStringList{u"3"_s});
    QCOMPARE(ids(ItemListStore(m_store->db(), ListTag::Target).rows({})), QStringList{u"1"_s});
    QCOMPARE(ItemListStore(m_store->db(), ListTag::Target).groupId(u"G"_s), twin);
    QCOMPARE(ItemListStore(m_store->db(), ListTag::Source).groupId(u"G"_s), 0);
}

// Each list keeps its selection in its own param, stored comma-joined. A new store gives the
// source list none and the target list the default group 默认组.
void TestItemList::testSavedSelectionPerList()
{
    ItemListStore source(m_store->db(), ListTag::Source);
    ItemListStore target(m_store->db(), ListTag::Target);
    QCOMPARE(source.savedSelection(), QStringList());
    QCOMPARE(target.savedSelection(), QStringList{u"默认组"_s});
    source.saveSelection({u"a"_s, u"b"_s});
    QCOMPARE(m_store->params().GetParam(ParamNo::SourceGroups), u"a,b"_s);
    QCOMPARE(m_store->params().GetParam(ParamNo::TargetGroups), u"默认组"_s);
    QCOMPARE(source.savedSelection(), (QStringList{u"a"_s, u"b"_s}));
}

// addItems takes (id, address) pairs for one group and returns how many it added. Id 5 is already
// in this list and the second 6 repeats the batch, so both are skipped. Id 7 exists only in the
// target list, so it is added. Result: 2.
void TestItemList::testAddItemsSkipsIdsOfThisListOnly()
{
    const qint64 other = group(u"other"_s, 0);
    item(0, other, u"5"_s);
    item(1, group(u"t"_s, 1), u"7"_s);
    const qint64 g = group(u"new"_s, 0);
    ItemListStore list(m_store->db(), ListTag::Source);
    const int added = list.addItems({{u"6"_s, u"a"_s}, {u"6"_s, u"b"_s}, {u"5"_s, u"c"_s}, {u"7"_s, u"d"_s}}, g);
    QCOMPARE(added, 2);
    QCOMPARE(ids(list.rows({{u"new"_s}, QString(), false})), (QStringList{u"6"_s, u"7"_s}));
    // For the repeated id 6, the first address given, a, is the one stored.
    QCOMPARE(
        SqlUtil::scalar(m_store->db(), u"SELECT detail_url FROM TB_URL WHERE Tag = 0 AND num_iid = '6'"_s).toString(),
        u"a"_s);
}

void TestItemList::testAddressLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    // lines splits on LF or CRLF. Empty text has no lines, and a trailing line break adds none:
    // "a\n" is 1 line. Empty lines before text do count: "\n\na" is 3 lines.
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("final line break") << u"a\n"_s << 1;
    QTest::newRow("crlf") << u"a\r\nb"_s << 2;
    QTest::newRow("empty lines count") << u"\n\na"_s << 3;
}

void TestItemList::testAddressLines()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QCOMPARE(ItemAddressCheck::lines(text).size(), count);
}

void TestItemList::testAddressCheck_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("id");
    // itemId accepts only the two pages, with scheme, host and path in any case, and a query made
    // of a single id key whose value is all digits. A further key, a fragment, a dot, an empty
    // value, another host or id not first all give an empty id.
    QTest::newRow("item page") << ItemUrl + u"?id=123"_s << u"123"_s;
    QTest::newRow("mall page") << MallUrl + u"?id=456"_s << u"456"_s;
    QTest::newRow("capitals") << u"HTTP://ITEM.TAOBAO.COM/ITEM.HTM?ID=789"_s << u"789"_s;
    QTest::newRow("further query keys") << ItemUrl + u"?id=123&spm=a1z10"_s << QString();
    QTest::newRow("fragment") << ItemUrl + u"?id=123#detail"_s << QString();
    QTest::newRow("a dot is no item number") << ItemUrl + u"?id=12.5"_s << QString();
    QTest::newRow("no id") << ItemUrl + u"?id="_s << QString();
    QTest::newRow("other page") << u"http://example.com/item.htm?id=1"_s << QString();
    QTest::newRow("id key not first") << ItemUrl + u"?spm=1&id=2"_s << QString();
}

void TestItemList::testAddressCheck()
{
    QFETCH(QString, line);
    QFETCH(QString, id);
    const ItemAddressCheck check(ItemUrl, MallUrl);
    QCOMPARE(check.itemId(line), id);
    // Surrounding spaces are trimmed before checking, so a good line yields no failure, and
    // items() stores the trimmed line as detailUrl.
    QCOMPARE(check.failures({u"  "_s + line + u"  "_s}).isEmpty(), !id.isEmpty());
    if (!id.isEmpty())
        QCOMPARE(check.items({u" "_s + line}).first().detailUrl, line);
}

void TestItemList::testFailuresWarningNumbersLines()
{
    const ItemAddressCheck check(ItemUrl, MallUrl);
    const QStringList lines = {ItemUrl + u"?id=1"_s, QString(), u" "_s + ItemUrl + u"?id=2&spm=x "_s, u"abc"_s};
    const QList<ItemAddressCheck::Failure> failures = check.failures(lines);
    QCOMPARE(check.failuresWarning(failures),
             u"以下淘宝宝贝链接地址格式不正确,请重新输入.格式如: http://item.taobao.com/item.htm?id=数字\r\n"
             u"或 http://detail.tmall.com/item.htm?id=数字\"\r\n\r\n"
             u"第 3 行:http://item.taobao.com/item.htm?id=2&spm=x\r\n\r\n第 4 行:abc\r\n\r\n"_s);
    QCOMPARE(check.emptyListWarning(),
             u"请输入淘宝的宝贝链接地址.格式如:http://item.taobao.com/item.htm?id=数字或 "
             u"http://detail.tmall.com/item.htm?id=数字\r\n(提示:可添加多个宝贝链接地址,一行一个宝贝链接地址)"_s);
}

void TestItemList::testFailuresWarningStaysReadable()
{
    // Ten thousand bad lines pasted: the box lists the first twenty and counts the rest.
    const ItemAddressCheck check(ItemUrl, MallUrl);
    QStringList lines;
    for (int i = 0; i < 10000; ++i)
        lines << u"bad%1"_s.arg(i);
    const QString warning = check.failuresWarning(check.failures(lines));
    QCOMPARE(warning.count(u"行:"_s), ItemAddressCheck::MaxListedFailures);
    QVERIFY(warning.contains(u"第 20 行:bad19\r\n\r\n"_s));
    QVERIFY(!warning.contains(u"bad20"_s));
    QVERIFY(warning.endsWith(u"另有 9980 行格式不正确,未列出."_s));
}

void TestItemList::testWebPageUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    // webPageUrl gives a valid URL only for http or https with a host, in any letter case. File
    // URLs, local paths, script, ftp, hostless and empty addresses give an invalid URL.
    QTest::newRow("http") << ItemUrl + u"?id=1"_s << true;
    QTest::newRow("https, capitals") << u"HTTPS://detail.tmall.com/item.htm?id=1"_s << true;
    QTest::newRow("file") << u"file:///C:/Windows/System32/calc.exe"_s << false;
    QTest::newRow("windows path") << u"C:\\Windows\\System32\\calc.exe"_s << false;
    QTest::newRow("script") << u"javascript:alert(1)"_s << false;
    QTest::newRow("other scheme") << u"ftp://item.taobao.com/x"_s << false;
    QTest::newRow("no host") << u"http:///item.htm"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestItemList::testWebPageUrl()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    QCOMPARE(WebAddress::webPageUrl(address).isValid(), opens);
}

void TestItemList::testPercentEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    // Letters, digits and !$'()*-.@_ are kept as they are. Space becomes +, and every other
    // character becomes uppercase %XX bytes, Chinese from its GBK bytes. ~ is encoded too.
    QTest::newRow("kept characters") << u"aZ09!$'()*-.@_"_s << u"aZ09!$'()*-.@_"_s;
    QTest::newRow("space and separators") << u"a b&c=d~/"_s << u"a+b%26c%3Dd%7E%2F"_s;
    QTest::newRow("chinese as gbk bytes") << u"连衣裙 女"_s << u"%C1%AC%D2%C2%C8%B9+%C5%AE"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestItemList::testPercentEncode()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(FormEncoding::PercentEncode(text), encoded);
}

void TestItemList::testSortRows_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("expected");
    const QStringList mixed = {u"b"_s, u"A"_s, u"a"_s, u"C"_s};
    // Texts compare without letter case, and the sort is stable both ways: A comes before a
    // ascending and descending alike, since A precedes a in the input.
    QTest::newRow("ascending, equal texts keep their order")
        << mixed << false << QStringList{u"A"_s, u"a"_s, u"b"_s, u"C"_s};
    QTest::newRow("descending, equal texts keep their order")
        << mixed << true << QStringList{u"C"_s, u"b"_s, u"A"_s, u"a"_s};
    // GBK puts 阿 (B0A2) before 中 (D6D0); their UTF-16 order is the other way round.
    QTest::newRow("chinese in gbk order") << QStringList{u"中"_s, u"阿"_s} << false << QStringList{u"阿"_s, u"中"_s};
    // Digits compare as text, so 10 and 100 come before 9.
    QTest::newRow("digits as text") << QStringList{u"10"_s, u"9"_s, u"100"_s} << false
                                    << QStringList{u"10"_s, u"100"_s, u"9"_s};
    // A row with no cell for the column sorts as the empty string. Stability keeps it ahead of the
    // real empty string that follows it in the input.
    QTest::newRow("missing text counts as empty")
        << QStringList{u"x"_s, u"<none>"_s, u""_s} << false << QStringList{u"<none>"_s, u""_s, u"x"_s};
}

void TestItemList::testSortRows()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, descending);
    QFETCH(QStringList, expected);
    ReportListModel model({{u"k"_s}, {u"text"_s}}, {});
    // QAbstractItemModelTester checks that the model's signals and indexes stay consistent through
    // setRows and the sort.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<ListRow> rows;
    for (const QString& text : texts) {
        ListRow row;
        row.cells = {u"k"_s};
        if (text != u"<none>"_s)
            row.cells.append(text);
        // The key records each row's input position.
        row.key = rows.size();
        rows.append(row);
    }
    model.setRows(rows);
    model.sortRows(1, descending);
    QStringList sorted;
    for (const ListRow& row : model.rows())
        sorted.append(row.cells.size() > 1 ? row.cells.at(1) : u"<none>"_s);
    QCOMPARE(sorted, expected);
}

// After sorting b, c, a into a, b, c, the selected row c moves from row 1 to row 2 and keeps its
// check mark. QItemSelectionModel follows it only if the sort updates persistent indexes.
void TestItemList::testSortKeepsSelectionAndChecks()
{
    ReportListModel model({{u"text"_s}}, {true, false});
    QList<ListRow> rows;
    for (const QString& text : {u"b"_s, u"c"_s, u"a"_s})
        rows.append({{text}, rows.size() + 10, text == u"c"_s});
    model.setRows(rows);
    QItemSelectionModel selection(&model);
    selection.select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    model.sortRows(0, false);
    QCOMPARE(model.row(2).cells.first(), u"c"_s);
    QVERIFY(model.row(2).checked);
    QCOMPARE(selection.selectedRows().size(), 1);
    QCOMPARE(selection.selectedRows().first().row(), 2);
}

void TestItemList::testBusyPanelPlace_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("place");
    // x is half of the window width minus the 300-wide panel, with .5 rounded to even: (601 - 300)
    // / 2 = 150.5 gives 150, and (603 - 300) / 2 = 151.5 gives 152. y follows the same
    // half-to-even rounding.
    QTest::newRow("even sizes") << QSize(900, 560) << QPoint(300, 140);
    QTest::newRow("halves to even") << QSize(601, 501) << QPoint(150, 110);
    QTest::newRow("halves to even, upwards") << QSize(603, 503) << QPoint(152, 112);
}

void TestItemList::testBusyPanelPlace()
{
    QFETCH(QSize, window);
    QFETCH(QPoint, place);
    QCOMPARE(busyPanelPlace(window, QSize(300, 130)), place);
}

QTEST_GUILESS_MAIN(TestItemList)
#include "tst_itemlist.moc"
