// The target list in the main window: the selectors, the popup menu, row deletion, header sorting and the formula
// page.
#include "app/TfrmMain.h"
#include "common/AppContext.h"
#include "common/ReportListModel.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/NamedChild.h"
#include "support/TestContext.h"
#include "target/TargetRow.h"
#include "widgets/ReportListView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString Account = u"LeafShop小店"_s;
}

class TestTargetList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testSelectorAnsweredNoChangesNothing();
    void testListMenuOrder();
    void testDeleteOneRowAsksTitleAndAccount();
    void testHeaderClicksSortDescendingThenAscending();
    void testFormulaPageLoadsAndAsksOnLeaving();
    void testIncrementalRedFollowsTheCheckMark();

private:
    void pair(const QString& title, const QString& code, int targetNum, int sourceNum);
    void openWindow();
    ReportListModel* model() const;
    template<typename T>
    T* child(const QString& name)
    {
        return namedChild<T>(m_window.get(), name);
    }

    std::unique_ptr<TestContext> m_test;
    std::unique_ptr<TfrmMain> m_window;
};

void TestTargetList::init()
{
    m_test = std::make_unique<TestContext>();
    QVERIFY(m_test->isOpen());
    SqlUtil::exec(m_test->db(), u"INSERT INTO _Account (UserName, Password) VALUES (?, 'pw')"_s, {Account});
    m_test->ctx().store().params().SetParam(ParamNo::LastAccount, Account);
    pair(u"b 外套"_s, u"K2"_s, 1, 2);
    pair(u"A 衬衫"_s, u"K1"_s, 3, 4);
    pair(u"c 裤子"_s, u"K3"_s, 5, 6);
}

void TestTargetList::cleanup()
{
    m_window.reset();
    m_test.reset();
}

void TestTargetList::pair(const QString& title, const QString& code, int targetNum, int sourceNum)
{
    SqlUtil::exec(
        m_test->db(),
        u"INSERT INTO TB_Object (UserID, title, outer_id, color, sku, num, price) VALUES (?, ?, ?, '红', 'L', ?, 10)"_s,
        {Account, title, code, targetNum});
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_Source (title, outer_id, color, sku, num, price) VALUES (?, ?, '红', 'L', ?, 12)"_s,
                  {title, code, sourceNum});
}

void TestTargetList::openWindow()
{
    m_window = std::make_unique<TfrmMain>(m_test->ctx());
    m_window->show();
    QTRY_COMPARE(model()->rowCount(), 3);
    QTRY_VERIFY(!isBusy(m_test->ctx()));
}

ReportListModel* TestTargetList::model() const
{
    return namedChild<ReportListView>(m_window.get(), u"_RzListViewTo"_s)->listModel();
}

void TestTargetList::testSelectorAnsweredNoChangesNothing()
{
    openWindow();
    // A row added since the load would show at the next load.
    pair(u"d 新"_s, u"K4"_s, 7, 8);
    auto* uniqid = child<QComboBox>(u"_Uniqid"_s);
    m_test->prompt().queue(false);
    uniqid->setCurrentIndex(3);
    emit uniqid->activated(3);
    QCOMPARE(uniqid->currentIndex(), 0);
    QCOMPARE(m_test->ctx().store().params().GetParam(ParamNo::Association), u"0"_s);
    QTest::qWait(50);
    QCOMPARE(model()->rowCount(), 3);
}

void TestTargetList::testListMenuOrder()
{
    openWindow();
    QStringList captions;
    for (const QAction* action : child<ReportListView>(u"_RzListViewTo"_s)->actions()) {
        if (action->isVisible())
            captions << action->text();
    }
    QCOMPARE(
        captions,
        (QStringList{u"全选"_s, u"勾选所有"_s, u"所有不勾选"_s, u"选中-勾选"_s, u"选中-取消勾选"_s, u"删除选中项"_s,
                     u"复制文本"_s, u"简易统计工具"_s, u"选中项另存为..."_s, u"高级功能"_s, u"打开所选项网页地址"_s}));
}

void TestTargetList::testDeleteOneRowAsksTitleAndAccount()
{
    openWindow();
    auto* view = child<ReportListView>(u"_RzListViewTo"_s);
    view->selectionModel()->select(model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString title = model()->row(0).cells.at(TargetRow::Title);
    m_test->prompt().queue(true);
    child<QAction>(u"_ObjectDelete"_s)->trigger();
    QCOMPARE(m_test->prompt().texts(), QStringList{u"是否要删除:"_s + title + u'.' + Account});
    QCOMPARE(model()->rowCount(), 2);
    QCOMPARE(SqlUtil::scalar(m_test->db(), u"SELECT COUNT(*) FROM TB_Object WHERE title = ?"_s, {title}).toInt(), 0);
    QCOMPARE(child<QLabel>(u"_ObjectTotal"_s)->text(), u" 当前显示共 2 项"_s);
}

void TestTargetList::testHeaderClicksSortDescendingThenAscending()
{
    openWindow();
    auto* view = child<ReportListView>(u"_RzListViewTo"_s);
    const auto titles = [this] {
        QStringList list;
        for (const ListRow& row : model()->rows())
            list << row.cells.at(TargetRow::Title);
        return list;
    };
    // Letter case aside: "A" before "b" before "c".
    emit view->header()->sectionClicked(TargetRow::Title);
    QCOMPARE(titles(), (QStringList{u"c 裤子"_s, u"b 外套"_s, u"A 衬衫"_s}));
    emit view->header()->sectionClicked(TargetRow::Title);
    QCOMPARE(titles(), (QStringList{u"A 衬衫"_s, u"b 外套"_s, u"c 裤子"_s}));
}

void TestTargetList::testFormulaPageLoadsAndAsksOnLeaving()
{
    m_test->ctx().store().params().EnsureParam(ParamNo::QuantityFormula, u"0;1;0;1;0"_s, QString());
    m_test->ctx().store().params().EnsureParam(ParamNo::PriceFormula, u"1;1.20;0.00;0;1;0"_s, QString());
    openWindow();
    auto* pages = child<QTabWidget>(u"_PageControlTarget"_s);
    QCOMPARE(pages->tabText(2), u"自定义公式(已启用)"_s);
    auto* priceOn = child<QCheckBox>(u"_chkPrice"_s);
    auto* multiplier = child<QDoubleSpinBox>(u"_Price_MValue"_s);
    QVERIFY(priceOn->isChecked());
    QCOMPARE(multiplier->value(), 1.2);
    QCOMPARE(child<QDoubleSpinBox>(u"_Price_SValue"_s)->value(), 0.0);
    QVERIFY(child<QRadioButton>(u"chkPrice02"_s)->isChecked());
    // The shown source prices follow the formula: 12 x 1.2, to whole units.
    QCOMPARE(model()->row(0).cells.at(TargetRow::SourcePrice), u"14"_s);

    pages->setCurrentIndex(2);
    priceOn->click();
    QVERIFY(!multiplier->isEnabled());
    QCOMPARE(multiplier->value(), 1.2);
    QCOMPARE(pages->tabText(2), u"自定义公式(未启用)"_s);
    // Leaving with the edit unsaved asks; No brings the saved formula back and reloads the list.
    m_test->prompt().queue(false);
    pages->setCurrentIndex(0);
    QCOMPARE(m_test->prompt().texts(), QStringList{u"是否保存自定义公式?"_s});
    QVERIFY(priceOn->isChecked());
    QCOMPARE(m_test->ctx().store().params().GetParam(ParamNo::PriceFormula), u"1;1.20;0.00;0;1;0"_s);
    QTRY_VERIFY(!isBusy(m_test->ctx()));
    QCOMPARE(model()->row(0).cells.at(TargetRow::SourcePrice), u"14"_s);
}

void TestTargetList::testIncrementalRedFollowsTheCheckMark()
{
    // Incremental: a row not uploaded yet is checked, and checked means red - also after the user's clicks.
    m_test->ctx().store().params().SetParam(ParamNo::StockMode, u"1"_s);
    openWindow();
    ReportListModel* list = model();
    const auto red = [list](int row) { return list->data(list->index(row, 1), Qt::ForegroundRole).isValid(); };
    QVERIFY(list->row(0).checked);
    QVERIFY(red(0));
    child<QAction>(u"_ObjectUncheckAll"_s)->trigger();
    QVERIFY(!red(0));
    QVERIFY(!red(2));
    list->setData(list->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    QVERIFY(red(1));
    QVERIFY(!red(0));
}

QTEST_MAIN(TestTargetList)
#include "tst_targetlist.moc"
