// The tool windows over the store: the downloaded target data browser (the 200-row option, the keyword,
// its copy items) and the statistics window's summary, option, double-click details and copy items.
#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/ReportListModel.h"
#include "common/TTBAPP.h"
#include "store/SqlUtil.h"
#include "support/NamedChild.h"
#include "support/TestContext.h"
#include "target/TfrmTB_Object.h"
#include "tools/TfrmTotalForm.h"
#include "tools/TfrmTotalForm1.h"
#include "widgets/ReportListView.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString Account = u"我的店"_s;
}

class TestToolWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testDownloadedTargetRows();
    void testStatisticsWindow();
    void testStatisticsCopyItems_data();
    void testStatisticsCopyItems();
    void testUniquenessWindow();

private:
    std::unique_ptr<TestContext> m_test;
};

void TestToolWindows::init()
{
    m_test = std::make_unique<TestContext>();
    QVERIFY(m_test->isOpen());
    m_test->ctx().app().UserNick = Account;
}

void TestToolWindows::cleanup()
{
    m_test.reset();
}

void TestToolWindows::testDownloadedTargetRows()
{
    for (int i = 0; i < 250; ++i) {
        SqlUtil::exec(m_test->db(),
                      u"INSERT INTO TB_Object (UserID, title, outer_id, num_iid, oldcode, approve_status) "
                      u"VALUES (?, ?, ?, ?, ?, ' onsale ')"_s,
                      {Account, u"宝贝%1"_s.arg(i), u"K%1"_s.arg(i, 3, 10, QLatin1Char('0')), QString::number(7000 + i),
                       i == 5 ? u"HX-9"_s : QString()});
    }
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Object (UserID, outer_id) VALUES ('别的店', 'K000')"_s);
    TfrmTB_Object window(m_test->ctx(), nullptr);
    QStringList captions;
    connect(&window.busyPanel(), &BusyPanel::changed, this, [&] { captions << window.busyPanel().caption(); });
    window.show();
    ReportListModel* model = window.view()->listModel();
    auto* total = namedChild<QLabel>(&window, u"_ObjectTotal"_s);
    // The first load comes after the window has painted.
    QTRY_COMPARE(total->text(), u" 当前显示共 200 项"_s);
    QCOMPARE(model->row(0).cells.at(2), u"K000"_s);
    QCOMPARE(model->row(0).cells.at(10), u"销售中"_s);
    QVERIFY2(std::any_of(captions.begin(), captions.end(), [](const QString& c) { return c.endsWith(u"/250)"_s); }),
             qPrintable(captions.join(u" | "_s)));

    namedChild<QCheckBox>(&window, u"_chkrows200"_s)->click();
    QTRY_COMPARE(total->text(), u" 当前显示共 250 项"_s);

    // The keyword searches the article number too.
    namedChild<QLineEdit>(&window, u"_ObjectKeyword"_s)->setText(u"HX-"_s);
    namedChild<QPushButton>(&window, u"_Search"_s)->click();
    QTRY_COMPARE(total->text(), u" 当前显示共 1 项"_s);
    QCOMPARE(model->row(0).cells.at(8), u"7005"_s);

    namedChild<QLineEdit>(&window, u"_ObjectKeyword"_s)->clear();
    namedChild<QPushButton>(&window, u"_Search"_s)->click();
    QTRY_COMPARE(total->text(), u" 当前显示共 250 项"_s);
    window.view()->selectionModel()->select(model->index(1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window.view()->selectionModel()->select(model->index(3, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    namedChild<QAction>(&window, u"_RzListViewTo_CopyUrl"_s)->trigger();
    const QStringList pages = QGuiApplication::clipboard()->text().split(u"\r\n"_s);
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages.at(0).endsWith(u"?id="_s + model->row(1).cells.at(8)));
    QVERIFY(pages.at(1).endsWith(u"?id="_s + model->row(3).cells.at(8)));
}

void TestToolWindows::testStatisticsWindow()
{
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_Source (outer_id, color, sku) VALUES ('A', '红', 'M'), "
                  u"('A', '黑', 'L'), ('B', '红', 'M'), ('B', '黑', 'M')"_s);
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_Object (UserID, outer_id, color, sku) VALUES (?, 'A', '红', 'M'), "
                  u"(?, 'B', '红', 'M'), (?, 'B', '黑', 'M')"_s,
                  {Account, Account, Account});
    TfrmTotalForm window(m_test->ctx(), nullptr);
    window.show();
    ReportListModel* summary = window.summaryView()->listModel();
    QCOMPARE(summary->rowCount(), 2);
    QVERIFY(summary->row(0).highlighted);

    namedChild<QCheckBox>(&window, u"_chkOnly"_s)->click();
    QCOMPARE(summary->rowCount(), 1);
    QCOMPARE(summary->row(0).cells.at(1), u"A"_s);

    emit window.summaryView()->doubleClicked(summary->index(0, 1));
    QCOMPARE(window.sourceView()->listModel()->rowCount(), 2);
    QCOMPARE(window.targetView()->listModel()->rowCount(), 1);
    QVERIFY(window.sourceView()->listModel()->row(1).highlighted);
}

void TestToolWindows::testStatisticsCopyItems_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("clipboard");
    // The summary's codes go to the clipboard even when they are empty; a detail's empty values do not.
    QTest::newRow("summary, empty code") << u"_RzListView"_s << u"_CopyCode"_s << QString();
    QTest::newRow("source detail, empty code")
        << u"_RzListViewSource"_s << u"_RzListViewSource_CopyCode"_s << u"kept"_s;
    QTest::newRow("source detail, size") << u"_RzListViewSource"_s << u"_RzListViewSource_CopySku"_s << u"M"_s;
    QTest::newRow("target detail, empty colour")
        << u"_RzListViewObject"_s << u"_RzListViewObject_CopyColor"_s << u"kept"_s;
}

void TestToolWindows::testStatisticsCopyItems()
{
    QFETCH(QString, list);
    QFETCH(QString, item);
    QFETCH(QString, clipboard);
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Source (outer_id, color, sku) VALUES ('', '', 'M')"_s);
    SqlUtil::exec(m_test->db(), u"INSERT INTO TB_Object (UserID, outer_id, color, sku) VALUES (?, '', '', 'M')"_s,
                  {Account});
    TfrmTotalForm window(m_test->ctx(), nullptr);
    window.show();
    QCOMPARE(window.summaryView()->listModel()->rowCount(), 1);
    emit window.summaryView()->doubleClicked(window.summaryView()->listModel()->index(0, 1));
    QCOMPARE(window.sourceView()->listModel()->rowCount(), 1);
    QCOMPARE(window.targetView()->listModel()->rowCount(), 1);

    namedChild<ReportListView>(&window, list)->selectAll();
    QGuiApplication::clipboard()->setText(u"kept"_s);
    namedChild<QAction>(&window, item)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void TestToolWindows::testUniquenessWindow()
{
    SqlUtil::exec(m_test->db(),
                  u"INSERT INTO TB_Object (UserID, outer_id, color, sku, oldcode) VALUES "
                  u"(?, 'A', '红', 'M', 'H'), (?, 'B', '红', 'M', 'H')"_s,
                  {Account, Account});
    int association = 0;
    TfrmTotalForm1 window(
        m_test->ctx(), [&] { return association; }, nullptr);
    window.show();
    QVERIFY(window.targetView()->listModel()->rows().isEmpty());
    QCOMPARE(namedChild<QLabel>(&window, u"lblUniqid"_s)->text(), u"主商家编码+颜色+SKU(尺码)"_s);

    // "货号+颜色": the two rows share article number and colour; the column and the copy item follow.
    window.hide();
    association = 7;
    window.show();
    QCOMPARE(window.targetView()->listModel()->rowCount(), 1);
    QCOMPARE(window.targetView()->listModel()->headerData(1, Qt::Horizontal).toString(), u"货号"_s);
    auto* copy = namedChild<QAction>(&window, u"_RzListViewObject_Copy"_s);
    QCOMPARE(copy->text(), u"复制货号(&C)    "_s);
    QGuiApplication::clipboard()->setText(u"kept"_s);
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"kept"_s);
    window.targetView()->selectAll();
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"H"_s);
}

QTEST_MAIN(TestToolWindows)
#include "tst_toolwindows.moc"
