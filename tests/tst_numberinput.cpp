// Every box a seller types a number into, against the same typed texts: each text is read as it stands or
// refused whole, never read with a character left out ("1,5" was once stored as 15).
#include "common/AppContext.h"
#include "common/ReportListModel.h"
#include "source/CustomList.h"
#include "source/CustomListCommands.h"
#include "source/SourceColumns.h"
#include "store/Params.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/NamedChild.h"
#include "support/TestContext.h"
#include "sync/TfrmSyncConfig.h"
#include "target/FormulaPage.h"
#include "widgets/NumberSpinBoxes.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
enum class Input {
    QuantityMultiplier, // 自定义公式: 源数量 × …
    PriceAddend, // 自定义公式: 源价格 × … + …
    QuantityAddend, // 自定义公式: 源数量 × … + … (whole)
    SyncInterval, // 设置同步计划: minutes (whole)
    GuardZero, // 设置同步计划: 防止大批量修改, percent (whole)
    PriceCell, // 自定义商品价格列表: 修改价格
    StockCell, // 自定义商品库存列表: 修改数量 (whole)
};
const QString Refused = u"refused"_s;
} // namespace

class TestNumberInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testTyped_data();
    void testTyped();
    void testTypedKeyByKey();

private:
    // Pastes text over a box's whole content and leaves the box: what a seller's paste or typing ends with.
    static void paste(QAbstractSpinBox* box, const QString& text);
    QString throughSpinBox(Input input, const QString& typed);
    QString throughCell(Input input, const QString& typed, QString* warning);

    std::unique_ptr<TestContext> m_test;
};

void TestNumberInput::init()
{
    m_test = std::make_unique<TestContext>();
    QVERIFY(m_test->isOpen());
}

void TestNumberInput::cleanup()
{
    m_test.reset();
}

void TestNumberInput::paste(QAbstractSpinBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Return);
}

// The text the program stores from the box after the paste, or Refused when the box kept its value, kept the
// text as typed, and its save said why.
QString TestNumberInput::throughSpinBox(Input input, const QString& typed)
{
    if (input == Input::SyncInterval || input == Input::GuardZero) {
        const Params& params = m_test->ctx().store().params();
        const ParamNo setting = input == Input::SyncInterval ? ParamNo::SyncInterval : ParamNo::GuardZeroPercent;
        params.EnsureParam(setting, u"7"_s, QString());
        params.storeParam(setting, u"7"_s);
        TfrmSyncConfig dialog(m_test->ctx(), nullptr);
        dialog.show();
        auto* box = namedChild<WholeSpinBox>(&dialog, input == Input::SyncInterval ? u"_Minute"_s : u"_GuardZero"_s);
        if (box->value() != 7)
            return u"the kept setting not shown"_s;
        paste(box, typed);
        const qsizetype told = m_test->prompt().texts().size();
        QTest::mouseClick(namedChild<QPushButton>(&dialog, u"_OK"_s), Qt::LeftButton);
        if (m_test->prompt().texts().size() > told && m_test->prompt().last().text == box->refusal()) {
            // The save said why and stored nothing; what was typed is still there to mend.
            if (params.GetParam(setting) != u"7"_s || box->text().remove(u'%') != typed)
                return u"refused, but changed"_s;
            return Refused;
        }
        if (!QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }))
            return u"not saved, and nothing said"_s;
        return params.GetParam(setting);
    }
    FormulaPage page(nullptr);
    page.show();
    if (input == Input::QuantityAddend) {
        auto* box = namedChild<WholeSpinBox>(&page, u"_Digit_SValue"_s);
        namedChild<QAbstractButton>(&page, u"_chkDigit"_s)->click();
        box->setValue(7);
        paste(box, typed);
        if (!box->refusal().isEmpty())
            return box->value() == 7 && box->text() == typed ? Refused : u"refused, but changed"_s;
        return page.quantity().addend;
    }
    const bool multiplier = input == Input::QuantityMultiplier;
    auto* box = namedChild<DecimalSpinBox>(&page, multiplier ? u"_Digit_MValue"_s : u"_Price_SValue"_s);
    namedChild<QAbstractButton>(&page, multiplier ? u"_chkDigit"_s : u"_chkPrice"_s)->click();
    box->setValue(7);
    paste(box, typed);
    if (!box->refusal().isEmpty())
        return box->value() == 7 && box->text() == typed ? Refused : u"refused, but changed"_s;
    return multiplier ? page.quantity().multiplier : page.price().addend;
}

QString TestNumberInput::throughCell(Input input, const QString& typed, QString* warning)
{
    const bool price = input == Input::PriceCell;
    const CustomList::Kind kind = price ? CustomList::Kind::Price : CustomList::Kind::Stock;
    SqlUtil::exec(m_test->db(),
                  price ? u"INSERT INTO TB_Source_Price (outer_id, Price) VALUES ('A01', 7)"_s
                        : u"INSERT INTO TB_Source_Stock (outer_id, num) VALUES ('A01', 7)"_s);
    const CustomList list(m_test->db(), kind);
    QSqlQuery q = SqlUtil::exec(m_test->db(), list.rowsQuery(QString()).sql);
    q.next();
    ReportListModel rows(price ? SourceColumns::priceList() : SourceColumns::stockList(), {});
    rows.setRows({list.readRow(q)});
    const int column = price ? CustomList::PriceValue : CustomList::StockQuantity;
    const qsizetype told = m_test->prompt().texts().size();
    m_test->prompt().queue(typed);
    CustomListCommands(m_test->ctx(), kind).editCell(rows, {0}, column, price ? u"修改价格"_s : u"修改数量"_s);
    const QString stored
        = SqlUtil::scalar(m_test->db(),
                          price ? u"SELECT Price FROM TB_Source_Price"_s : u"SELECT num FROM TB_Source_Stock"_s)
              .toString();
    if (m_test->prompt().texts().size() > told + 1)
        *warning = m_test->prompt().last().text;
    if (stored == u"7"_s) {
        // A refusal leaves the list as it was and always says why.
        if (rows.row(0).cells.at(column) != u"7"_s || warning->isEmpty())
            return u"refused in silence or shown changed"_s;
        return Refused;
    }
    return stored;
}

void TestNumberInput::testTyped_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // Refused: nothing changes and, for a cell, a message says why
    QTest::addColumn<QString>("warning"); // a cell's message when refused; empty: any

    const QString ambiguous = u"\"1,500\"中的逗号可能是小数点,也可能是千位分隔符:请去掉逗号,小数用小数点."_s;
    struct Case
    {
        const char* name;
        QString typed;
        QString decimal; // a formula box with cents
        QString whole; // a whole number box
        QString priceCell;
        QString stockCell;
        QString stockWarning;
    };
    const QList<Case> cases = {
        {"comma as decimal point", u"1,5"_s, u"1.50"_s, Refused, u"1.5"_s, Refused, u"\"1,5\"不是整数."_s},
        {"point", u"1.5"_s, u"1.50"_s, Refused, u"1.5"_s, Refused, u"\"1.5\"不是整数."_s},
        {"comma before three digits", u"1,500"_s, Refused, Refused, Refused, Refused, ambiguous},
        {"blank inside", u"1 5"_s, Refused, Refused, Refused, Refused, u"\"1 5\"不是有效的数字."_s},
        {"full-width", u"１.５"_s, u"1.50"_s, Refused, u"1.5"_s, Refused, u"\"１.５\"不是整数."_s},
        {"full-width whole", u"１５"_s, u"15.00"_s, u"15"_s, u"15"_s, u"15"_s, QString()},
        {"minus zero", u"-0"_s, u"0.00"_s, u"0"_s, u"0"_s, u"0"_s, QString()},
        {"exponent", u"1e3"_s, Refused, Refused, Refused, Refused, u"\"1e3\"不是有效的数字."_s},
        {"blanks around", u" 12 "_s, u"12.00"_s, u"12"_s, u"12"_s, u"12"_s, QString()},
    };
    for (const Case& c : cases) {
        const auto row = [&](const char* input, Input which, const QString& stored, const QString& warning) {
            QTest::addRow("%s: %s", input, c.name) << int(which) << c.typed << stored << warning;
        };
        row("quantity multiplier", Input::QuantityMultiplier, c.decimal, QString());
        row("price addend", Input::PriceAddend, c.decimal, QString());
        row("quantity addend", Input::QuantityAddend, c.whole, QString());
        row("sync interval", Input::SyncInterval, c.whole, QString());
        row("guard threshold", Input::GuardZero, c.whole, QString());
        row("price cell", Input::PriceCell, c.priceCell, c.priceCell == Refused ? c.stockWarning : QString());
        row("stock cell", Input::StockCell, c.stockCell, c.stockWarning);
    }
}

void TestNumberInput::testTyped()
{
    QFETCH(int, input);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, warning);
    const auto which = Input(input);
    if (which == Input::PriceCell || which == Input::StockCell) {
        QString told;
        QCOMPARE(throughCell(which, typed, &told), stored);
        if (!warning.isEmpty())
            QCOMPARE(told, warning);
    } else {
        QCOMPARE(throughSpinBox(which, typed), stored);
    }
}

void TestNumberInput::testTypedKeyByKey()
{
    // Typed a key at a time, as a seller does: the comma is the decimal point, shown as the store keeps it.
    FormulaPage page(nullptr);
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    namedChild<QAbstractButton>(&page, u"_chkDigit"_s)->click();
    auto* box = namedChild<DecimalSpinBox>(&page, u"_Digit_MValue"_s);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, u"1,5"_s);
    QCOMPARE(box->text(), u"1,5"_s);
    // A save while the box still has the focus (a tool button takes none) takes the typed number.
    QVERIFY(NumberBoxes::refusalWithin(&page).isEmpty());
    QCOMPARE(page.quantity().multiplier, u"1.50"_s);
    box->clearFocus();
    QCOMPARE(page.quantity().multiplier, u"1.50"_s);
    QCOMPARE(box->text(), u"1.50"_s);

    // A blank typed between digits is kept, not dropped: "1 5" never becomes 15 or 1.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, u"1 5"_s);
    box->clearFocus();
    QCOMPARE(box->text(), u"1 5"_s);
    QCOMPARE(box->refusal(), u"\"1 5\"不是有效的数字."_s);
    QCOMPARE(page.quantity().multiplier, u"1.50"_s);
    // In a whole-number box, "1,5" is kept and refused, never 1 or 15.
    auto* addend = namedChild<WholeSpinBox>(&page, u"_Digit_SValue"_s);
    addend->setFocus();
    addend->selectAll();
    QTest::keyClicks(addend, u"1,5"_s);
    addend->clearFocus();
    QCOMPARE(addend->text(), u"1,5"_s);
    QCOMPARE(addend->refusal(), u"\"1,5\"不是整数."_s);
    QCOMPARE(NumberBoxes::refusalWithin(&page), u"\"1 5\"不是有效的数字."_s);
}

QTEST_MAIN(TestNumberInput)
#include "tst_numberinput.moc"
