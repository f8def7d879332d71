// The comparison engine and the formula: which pairs the target list shows, with which texts, checked and
// red, for each association value, view mode and option, and which rows it notes as held from the upload.
#include "common/AppContext.h"
#include "store/SendJournal.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/DecimalCommaLocale.h"
#include "support/TestContext.h"
#include "target/Comparison.h"
#include "target/Formula.h"
#include "target/HeldRows.h"
#include "target/TargetListLoad.h"
#include "target/TargetRow.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using Comparison::ViewMode;

namespace {
// Default shop account: fixture rows are stored under it, and load() falls back to it when the
// options name no account.
const QString Account = u"LeafShop小店"_s;

// The columns a fixture row sets; the others keep their store defaults.
struct Sku
{
    // Fields follow the order of the insert's column list (outer_id, color, sku, outer_id_sku,
    // oldcode, num, price, approve_status), so positional initialisers such as {K, C, S, {}, {},
    // 5} fill outerId through num and leave price and status at their defaults.
    QString outerId{};
    QString color{};
    QString sku{};
    QString outerIdSku{};
    QString oldcode{};
    int num = 0;
    double price = 10;
    QString status = u"onsale"_s;
};
} // namespace

// init opens a fresh TestContext for every test function and data row, and cleanup drops it, so
// rows inserted by target() and source() never carry over into the next case.
class TestComparison : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void testQuantityFormula_data();
    void testQuantityFormula();
    void testPriceFormula_data();
    void testPriceFormula();
    void testFormulasUnderDecimalComma();
    void testFormulaSettings();

    void testTwoPartnersShowTwice_data();
    void testTwoPartnersShowTwice();
    void testUniquenessByKeyJoinByColumns();
    void testAssociationCheck_data();
    void testAssociationCheck();
    void testStockDifferences_data();
    void testStockDifferences();
    void testStoreFormulaListsWhatTheListDoesNotMark();
    void testIncrementalMode();
    void testPriceList_data();
    void testPriceList();
    void testStatusModes_data();
    void testStatusModes();
    void testKeywordWildcard();
    void testAccountsJoinedByComma();
    void testTotals();

private:
    // Adds one row of the own shop to TB_Object, titled 'T', under the given account; bCheck
    // defaults to 1, and the incremental test passes 0.
    void target(const Sku& row, const QString& account = Account, int bCheck = 1);
    // Adds one source row to TB_Source, titled 'S'; unlike target(), this insert sets no account
    // and no bCheck.
    void source(const Sku& row);
    // Runs one target-list load and returns its rows, or an empty list if the finished signal
    // never comes.
    QList<ListRow> load(Comparison::Options options);

    std::unique_ptr<TestContext> m_test;
};

void TestComparison::init()
{
    m_test = std::make_unique<TestContext>();
    // A store that fails to open aborts this test function before any fixture rows are written.
    QVERIFY(m_test->isOpen());
}

void TestComparison::cleanup()
{
    m_test.reset();
}

void TestComparison::target(const Sku& r, const QString& account, int bCheck)
{
    // Values bind positionally in the order of the column list; num and price go in as int and
    // double, the rest as text.
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_Object (UserID, title, outer_id, color, sku, outer_id_sku, oldcode, num, price, "
                  u"approve_status, bCheck) VALUES (?, 'T', ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                  {account, r.outerId, r.color, r.sku, r.outerIdSku, r.oldcode, r.num, r.price, r.status, bCheck});
}

void TestComparison::source(const Sku& r)
{
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_Source (title, outer_id, color, sku, outer_id_sku, oldcode, num, price, "
                  u"approve_status) VALUES ('S', ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                  {r.outerId, r.color, r.sku, r.outerIdSku, r.oldcode, r.num, r.price, r.status});
}

QList<ListRow> TestComparison::load(Comparison::Options options)
{
    // The options are taken by value, so filling in the default account leaves the caller's copy
    // untouched; tests change one field and call load() again with the same options.
    if (options.account.isEmpty())
        options.account = Account;
    TargetListLoad loader(m_test->ctx());
    // The spy is connected before start(), so a finished signal emitted during start() is still
    // caught; that is why the next line only waits when nothing has arrived yet.
    QSignalSpy finished(&loader, &TargetListLoad::finished);
    loader.start(options);
    // QSignalSpy::wait uses its default timeout; on timeout the empty list makes the caller's
    // row-count check fail.
    if (finished.isEmpty() && !finished.wait())
        return {};
    // The first emission's first argument is a QVariant holding the QList<ListRow>.
    return finished.first().first().value<QList<ListRow>>();
}

void TestComparison::testQuantityFormula_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("multiplier");
    QTest::addColumn<QString>("addend");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("result");
    // 7 × 1.5 = 10.5 rounds half to even, giving 10; 9 × 1.5 = 13.5 gives 14 when rounded and 13
    // when cut; 5 × 0.5 = 2.5 gives 2.
    QTest::newRow("7 x 1.5, rounded: half to even") << u"7"_s << u"1.5"_s << u"0"_s << false << u"10"_s;
    QTest::newRow("9 x 1.5, rounded") << u"9"_s << u"1.5"_s << u"0"_s << false << u"14"_s;
    QTest::newRow("9 x 1.5, cut") << u"9"_s << u"1.5"_s << u"0"_s << true << u"13"_s;
    QTest::newRow("5 x 0.5, rounded") << u"5"_s << u"0.5"_s << u"0"_s << false << u"2"_s;
    // 3 + (−5) = −2; both rounding and cutting clamp it to 0 rather than giving a negative stock.
    QTest::newRow("3 - 5, rounded") << u"3"_s << u"1"_s << u"-5"_s << false << u"0"_s;
    QTest::newRow("3 - 5, cut") << u"3"_s << u"1"_s << u"-5"_s << true << u"0"_s;
}

void TestComparison::testQuantityFormula()
{
    QFETCH(QString, quantity);
    QFETCH(QString, multiplier);
    QFETCH(QString, addend);
    QFETCH(bool, cut);
    QFETCH(QString, result);
    // Aggregate order: on, multiplier, addend, cut.
    QuantityFormula formula{true, multiplier, addend, cut};
    QCOMPARE(formula.apply(quantity), result);
    // Switched off, apply() returns the input text unchanged, whatever the numbers are.
    formula.on = false;
    QCOMPARE(formula.apply(quantity), quantity);
}

void TestComparison::testPriceFormula_data()
{
    using Rounding = PriceFormula::Rounding;
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("multiplier");
    QTest::addColumn<QString>("addend");
    QTest::addColumn<int>("rounding");
    QTest::addColumn<QString>("result");
    // 12.34 × 1.1 = 13.574, which gives 13.57 in cents, 14 as a whole number and 13 when cut.
    QTest::newRow("12.34 x 1.1, cents") << u"12.34"_s << u"1.1"_s << u"0"_s << int(Rounding::Cents) << u"13.57"_s;
    QTest::newRow("12.34 x 1.1, whole") << u"12.34"_s << u"1.1"_s << u"0"_s << int(Rounding::Whole) << u"14"_s;
    QTest::newRow("12.34 x 1.1, cut") << u"12.34"_s << u"1.1"_s << u"0"_s << int(Rounding::Cut) << u"13"_s;
    // 10.5 gives 10 and 11.5 gives 12, so whole-number rounding of prices also goes half to even.
    QTest::newRow("10 + 0.5, whole: half to even") << u"10"_s << u"1"_s << u"0.5"_s << int(Rounding::Whole) << u"10"_s;
    QTest::newRow("11 + 0.5, whole: half to even") << u"11"_s << u"1"_s << u"0.5"_s << int(Rounding::Whole) << u"12"_s;
    QTest::newRow("25 x 1.2 - 0.01, cents") << u"25"_s << u"1.2"_s << u"-0.01"_s << int(Rounding::Cents) << u"29.99"_s;
    // A negative result clamps to the text "0" in every rounding mode, with no decimals, even in
    // cents.
    QTest::newRow("3 - 5, cents") << u"3"_s << u"1"_s << u"-5"_s << int(Rounding::Cents) << u"0"_s;
    QTest::newRow("3 - 5, whole") << u"3"_s << u"1"_s << u"-5"_s << int(Rounding::Whole) << u"0"_s;
    QTest::newRow("3 - 5, cut") << u"3"_s << u"1"_s << u"-5"_s << int(Rounding::Cut) << u"0"_s;
}

void TestComparison::testPriceFormula()
{
    QFETCH(QString, price);
    QFETCH(QString, multiplier);
    QFETCH(QString, addend);
    QFETCH(int, rounding);
    QFETCH(QString, result);
    // The data column stores the rounding as an int, and it is cast back to the enum here.
    const PriceFormula formula{true, multiplier, addend, PriceFormula::Rounding(rounding)};
    QCOMPARE(formula.apply(price), result);
}

void TestComparison::testFormulasUnderDecimalComma()
{
    // A seller whose system writes "1,50": the formulas still read the points they are stored with.
    const DecimalCommaLocale locale;
    // Without a decimal-comma locale, the test is reported as skipped instead of passing without
    // checks.
    if (!locale.isActive())
        QSKIP("no decimal-comma locale can be set here");
    // The multiplier "1.50" is written with a point and must still parse under the comma locale: 7
    // × 1.5 = 10.5 gives 10.
    QCOMPARE(QuantityFormula({true, u"1.50"_s, u"0"_s, false}).apply(u"7"_s), u"10"_s);
    // 3 × 2 + 0.5 = 6.5, cut to 6; adding first would give (3 + 0.5) × 2 = 7, so the multiplier is
    // applied before the addend.
    QCOMPARE(QuantityFormula({true, u"2"_s, u"0.5"_s, true}).apply(u"3"_s), u"6"_s);
    QCOMPARE(PriceFormula({true, u"1.1"_s, u"0"_s, PriceFormula::Rounding::Cents}).apply(u"12.34"_s), u"13.57"_s);
    // 30 × 1 − 0.01 = 29.99, so the negative addend keeps its cents.
    QCOMPARE(PriceFormula({true, u"1"_s, u"-0.01"_s, PriceFormula::Rounding::Cents}).apply(u"30"_s), u"29.99"_s);
}

void TestComparison::testFormulaSettings()
{
    // save() writes to these params and load() reads them back, both within the fresh test store.
    const Params& params = m_test->ctx().store().params();
    // A new store has no formula rows: nothing is loaded.
    QVERIFY(!FormulaSettings::load(params).hasQuantity);

    QuantityFormula quantity{false, u"1.50"_s, u"2"_s, true};
    FormulaSettings::save(params, quantity, PriceFormula{});
    // A formula that is switched off is still written, with its numbers kept as given ("1.50", not
    // "1.5").
    QCOMPARE(params.GetParam(ParamNo::QuantityFormula), u"0;1.50;2;0;1"_s);
    QCOMPARE(params.GetParam(ParamNo::PriceFormula), u"0;1;0;1;0;0"_s);
    // Switched off, the formula keeps its numbers.
    QCOMPARE(FormulaSettings::load(params).quantity, quantity);

    // Written by hand rather than through save(), so the test checks that load() parses a stored
    // row on its own.
    params.SetParam(ParamNo::PriceFormula, u"1;1.20;0.00;0;1;0"_s);
    const PriceFormula price = FormulaSettings::load(params).price;
    QVERIFY(price.on);
    // The multiplier is compared as a number because its text is kept as stored ("1.20").
    QCOMPARE(price.multiplier.toDouble(), 1.2);
    QCOMPARE(price.addend.toDouble(), 0.0);
    QCOMPARE(price.rounding, PriceFormula::Rounding::Whole);
}

void TestComparison::testTwoPartnersShowTwice_data()
{
    QTest::addColumn<int>("association");
    // Association values 0 to 8; the partners copy every column of the target row, so every value
    // must pair them.
    for (int index = 0; index < 9; ++index)
        QTest::newRow(qPrintable(u"association value %1"_s.arg(index))) << index;
}

void TestComparison::testTwoPartnersShowTwice()
{
    QFETCH(int, association);
    // Positional: outer_id QZ-1, then color, sku, outer_id_sku and oldcode, with stock 4.
    const Sku row{u"QZ-1"_s, u"红"_s, u"L"_s, u"QZ-1-RL"_s, u"H8"_s, 4};
    target(row);
    Sku partner = row;
    partner.num = 6;
    source(partner);
    // The second partner differs only in num, so both partners share the target row's key; they
    // are listed in insertion order, 6 before 9.
    partner.num = 9;
    source(partner);
    // A row that agrees on nothing pairs with nothing.
    source({u"X"_s, u"Y"_s, u"Z"_s, u"X-S"_s, u"X-O"_s, 1});

    Comparison::Options options;
    options.association = association;
    options.mode = ViewMode::All;
    const QList<ListRow> rows = load(options);
    // Two rows, one per partner; the row that agrees on nothing adds none.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).cells.at(TargetRow::SourceQuantity), u"6"_s);
    QCOMPARE(rows.at(1).cells.at(TargetRow::SourceQuantity), u"9"_s);
    QCOMPARE(rows.at(0).key, rows.at(1).key);
    // The stock upload sends the first row only; the second says why.
    QVERIFY(rows.at(0).note.isEmpty());
    QCOMPARE(rows.at(1).note, HeldRows::duplicateNote());

    // uniqueOnly drops any key with more than one partner, and here that is the only key.
    options.uniqueOnly = true;
    QVERIFY(load(options).isEmpty());
}

void TestComparison::testUniquenessByKeyJoinByColumns()
{
    // "AB"+"C" and "A"+"BC" make the same key, so neither is unique, but only equal columns pair.
    target({u"AB"_s, u"C"_s, u"X"_s});
    // Equal in every column: this row pairs with the target row.
    source({u"AB"_s, u"C"_s, u"X"_s});
    // Joins to the same text as the target row ("ABC"), but its columns differ, so it makes the
    // key non-unique without pairing.
    source({u"A"_s, u"BC"_s, u"X"_s});
    Comparison::Options options;
    options.mode = ViewMode::All;
    // Only the row that is equal column by column is listed.
    QCOMPARE(load(options).size(), 1);
    options.uniqueOnly = true;
    // The key has two source rows, so uniqueOnly removes the pair.
    QCOMPARE(load(options).size(), 0);
}

void TestComparison::testAssociationCheck_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<bool>("refused");
    // The limit falls between 10 and 11 groups of rows that are not unique.
    QTest::newRow("10 groups pass") << 10 << false << false;
    QTest::newRow("11 groups warn") << 11 << false << true;
    QTest::newRow("11 groups, check ignored") << 11 << true << false;
}

void TestComparison::testAssociationCheck()
{
    QFETCH(int, groups);
    QFETCH(bool, ignore);
    QFETCH(bool, refused);
    // Each group adds two target rows with the same codes and one source row, so each group is one
    // key that is not unique.
    for (int g = 0; g < groups; ++g) {
        const Sku row{u"K%1"_s.arg(g), u"C"_s, u"S"_s};
        target(row);
        target(row);
        source(row);
    }
    Comparison::Options options;
    options.mode = ViewMode::All;
    options.ignoreCheck = ignore;
    const QList<ListRow> rows = load(options);
    // When the check refuses, no rows load and only the warning is shown; otherwise each group
    // lists both of its target rows.
    QCOMPARE(rows.size(), refused ? 0 : 2 * groups);
    QCOMPARE(m_test->prompt().texts(), refused ? QStringList{Comparison::nonUniqueWarning()} : QStringList());
    // Both outcomes must leave the context idle and the cancel control of the target panel
    // visible.
    QVERIFY(!isBusy(m_test->ctx()));
    QVERIFY(m_test->ctx().targetBusy().isCancelVisible());
}

void TestComparison::testStockDifferences_data()
{
    QTest::addColumn<int>("targetNum");
    QTest::addColumn<int>("sourceNum");
    QTest::addColumn<bool>("shown");
    QTest::newRow("5 / 5 hidden") << 5 << 5 << false;
    QTest::newRow("5 / 7 shown, checked, red") << 5 << 7 << true;
    // Zero on both sides counts as no difference, so the pair shows up only in NoStockDifferences.
    QTest::newRow("0 / 0 never") << 0 << 0 << false;
}

void TestComparison::testStockDifferences()
{
    QFETCH(int, targetNum);
    QFETCH(int, sourceNum);
    QFETCH(bool, shown);
    target({u"K"_s, u"C"_s, u"S"_s, {}, {}, targetNum});
    source({u"K"_s, u"C"_s, u"S"_s, {}, {}, sourceNum});
    Comparison::Options options;
    options.mode = ViewMode::StockDifferences;
    const QList<ListRow> rows = load(options);
    QCOMPARE(rows.size(), shown ? 1 : 0);
    if (shown) {
        // Rows listed for a stock difference come checked and highlighted.
        QVERIFY(rows.first().checked);
        QVERIFY(rows.first().highlighted);
    }
    // The two modes split the pair between them: exactly one of them lists it.
    options.mode = ViewMode::NoStockDifferences;
    QCOMPARE(load(options).size(), shown ? 0 : 1);
}

void TestComparison::testStoreFormulaListsWhatTheListDoesNotMark()
{
    // The list shows 7 x 1.5 as 10 (half to even); the store's filter computes 11 (half away from zero).
    target({u"K"_s, u"C"_s, u"S"_s, {}, {}, 10});
    source({u"K"_s, u"C"_s, u"S"_s, {}, {}, 7});
    Comparison::Options options;
    options.mode = ViewMode::StockDifferences;
    // The formula turns the source's 7 into 10, equal to the target's 10, so the row shows but
    // stays unmarked.
    options.quantity = {true, u"1.5"_s, u"0"_s, false};
    const QList<ListRow> rows = load(options);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().cells.at(TargetRow::SourceQuantity), u"10"_s);
    QVERIFY(!rows.first().checked);
    QVERIFY(!rows.first().highlighted);
}

void TestComparison::testIncrementalMode()
{
    target({u"K1"_s, u"C"_s, u"S"_s, {}, {}, 5}, Account, 1);
    // K2 differs in stock (5 against 7) but has bCheck 0.
    target({u"K2"_s, u"C"_s, u"S"_s, {}, {}, 5}, Account, 0); // uploaded once
    source({u"K1"_s, u"C"_s, u"S"_s, {}, {}, 5});
    source({u"K2"_s, u"C"_s, u"S"_s, {}, {}, 7});
    Comparison::Options options;
    options.incremental = true;
    options.mode = ViewMode::StockDifferences;
    QList<ListRow> rows = load(options);
    // In incremental mode, bCheck rather than equal stock decides the view: K1, with 5 against 5,
    // is the stock-difference row.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().cells.at(TargetRow::OuterId), u"K1"_s);
    QVERIFY(rows.first().checked);
    QVERIFY(rows.first().highlighted);
    QVERIFY(rows.first().note.isEmpty());
    // An increment of the row in doubt holds it: the list says so, with what the shop held and was to hold.
    const SendJournal journal(m_test->db());
    SendJournal::Entry doubt;
    // beginRun returns the id that ties the entry to its run.
    doubt.runId = journal.beginRun(SendJournal::Stock, Account, u"2026/12/16 09:00:00"_s);
    doubt.account = Account;
    doubt.kind = SendJournal::Stock;
    doubt.params = u"taobao.item.quantity.update?num_iid=1&quantity=5&type=2"_s;
    doubt.before = u"5"_s;
    doubt.intended = u"10"_s;
    // The row key links the journal entry to K1's list row; that link is what produces the held
    // note.
    doubt.rowKey = rows.first().key;
    journal.record(doubt);
    rows = load(options);
    QCOMPARE(rows.first().note, HeldRows::doubtNote(journal.doubts(Account).first()));
    // The note names the entry's before and intended values, 5 and 10.
    QVERIFY(rows.first().note.contains(u"上传前 5, 应为 10"_s));
    options.mode = ViewMode::NoStockDifferences;
    rows = load(options);
    QCOMPARE(rows.size(), 1);
    // K2, marked as uploaded, goes to NoStockDifferences despite its stock difference.
    QCOMPARE(rows.first().cells.at(TargetRow::OuterId), u"K2"_s);
    QVERIFY(!rows.first().checked);
    QVERIFY(!rows.first().highlighted);
}

void TestComparison::testPriceList_data()
{
    QTest::addColumn<bool>("differencesOnly");
    QTest::newRow("only differences") << true;
    QTest::newRow("every row") << false;
}

void TestComparison::testPriceList()
{
    QFETCH(bool, differencesOnly);
    // Every SKU row of an item takes the list price of the item's main merchant code.
    target({u"K"_s, u"红"_s, u"L"_s, {}, {}, 3, 12.5});
    target({u"K"_s, u"红"_s, u"M"_s, {}, {}, 4, 15});
    // The list is keyed by lowercase 'k' and still matches both K rows, so outer_id matches
    // without regard to case here.
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Source_Price (outer_id, Price) VALUES ('k', 15)"_s);
    Comparison::Options options;
    options.mode = ViewMode::PriceList;
    options.priceDifferencesOnly = differencesOnly;
    const QList<ListRow> rows = load(options);
    // With differences only, the M row, already at 15, is hidden.
    QCOMPARE(rows.size(), differencesOnly ? 1 : 2);
    const ListRow& first = rows.first();
    // The first row is the L row, at 12.5 against the list's 15.
    QCOMPARE(first.cells.at(TargetRow::Price), u"12.5"_s);
    QCOMPARE(first.cells.at(TargetRow::SourcePrice), u"15"_s);
    // Without a quantity in the list, the source quantity repeats the target's.
    QCOMPARE(first.cells.at(TargetRow::SourceQuantity), u"3"_s);
    QVERIFY(first.checked);
    QVERIFY(first.highlighted);
    if (!differencesOnly)
        QVERIFY(!rows.at(1).checked);
}

void TestComparison::testStatusModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("listStatus");
    QTest::addColumn<QStringList>("shownChecked"); // outer_id + "+" checked / "-" unchecked
    QTest::newRow("源已下架的宝贝") << int(ViewMode::SourceDelisted) << u"instock"_s
                                    << QStringList{u"K1+"_s, u"K2-"_s};
    // The list says onsale: only K2, already off sale in the own shop, is shown and checked.
    QTest::newRow("源未下架目标已下架的宝贝") << int(ViewMode::TargetDelisted) << u"onsale"_s << QStringList{u"K2+"_s};
}

void TestComparison::testStatusModes()
{
    QFETCH(int, mode);
    QFETCH(QString, listStatus);
    QFETCH(QStringList, shownChecked);
    // K1 is on sale in the own shop, K2 already off sale; both are configured source items of listStatus.
    target({u"K1"_s, u"C"_s, u"S"_s, {}, {}, 5, 10, u"onsale"_s});
    target({u"K2"_s, u"C"_s, u"S"_s, {}, {}, 5, 10, u"instock"_s});
    source({u"K1"_s, u"C"_s, u"S"_s, {}, {}, 5});
    source({u"K2"_s, u"C"_s, u"S"_s, {}, {}, 5});
    // Tag 0 rows in TB_URL give both codes the source status listStatus.
    for (const QString& code : {u"K1"_s, u"K2"_s})
        SqlUtil::exec(m_test->db(), u"INSERT INTO TB_URL (Tag, outer_id, approve_status) VALUES (0, ?, ?)"_s,
                      {code, listStatus});
    Comparison::Options options;
    options.mode = ViewMode(mode);
    QStringList shown;
    for (const ListRow& row : load(options))
        shown << row.cells.at(TargetRow::OuterId) + (row.checked ? u'+' : u'-');
    QCOMPARE(shown, shownChecked);
}

void TestComparison::testKeywordWildcard()
{
    target({u"A1C"_s, u"C"_s, u"S"_s});
    target({u"A12C"_s, u"C"_s, u"S"_s});
    source({u"A1C"_s, u"C"_s, u"S"_s});
    source({u"A12C"_s, u"C"_s, u"S"_s});
    Comparison::Options options;
    options.mode = ViewMode::All;
    // "_" stands for any one character, as in the store's LIKE.
    options.keyword = u"A_C"_s;
    const QList<ListRow> rows = load(options);
    // A12C has two characters between A and C, so only A1C matches.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().cells.at(TargetRow::OuterId), u"A1C"_s);
}

void TestComparison::testAccountsJoinedByComma()
{
    target({u"K1"_s, u"C"_s, u"S"_s}, u"a"_s);
    target({u"K2"_s, u"C"_s, u"S"_s}, u"b"_s);
    target({u"K3"_s, u"C"_s, u"S"_s}, u"c"_s);
    for (const QString& code : {u"K1"_s, u"K2"_s, u"K3"_s})
        source({code, u"C"_s, u"S"_s});
    Comparison::Options options;
    options.mode = ViewMode::All;
    // Two accounts separated by a comma: rows of both are listed, in order, and account c is left
    // out.
    options.account = u"a,b"_s;
    QStringList accounts;
    for (const ListRow& row : load(options))
        accounts << row.cells.at(TargetRow::Account);
    QCOMPARE(accounts, (QStringList{u"a"_s, u"b"_s}));
}

void TestComparison::testTotals()
{
    ListRow same;
    // The cells are sized to CellCount with empty texts; only the two quantities matter to the
    // totals.
    same.cells = QStringList(TargetRow::CellCount);
    same.cells[TargetRow::Quantity] = u"5"_s;
    same.cells[TargetRow::SourceQuantity] = u"5"_s;
    ListRow differs = same;
    differs.cells[TargetRow::SourceQuantity] = u"7"_s;
    // Three rows, two with a stock difference and one without; the text is compared exactly,
    // leading space included.
    QCOMPARE(Comparison::totalsText({same, differs, differs}), u" 共 3 项,其中有库存差异宝贝 2 项,无库存差异宝贝 1 项"_s);
}

// A QCoreApplication is enough: these tests create no widgets.
QTEST_GUILESS_MAIN(TestComparison)
#include "tst_comparison.moc"
