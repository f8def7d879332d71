#include "app/TfrmLoginShow.h"
#include "app/TfrmMain.h"
#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/ReportListModel.h"
#include "common/Timing.h"
#include "common/WorkCoordinator.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/MockClock.h"
#include "support/NamedChild.h"
#include "support/ScriptedPrompt.h"
#include "support/TempStore.h"
#include "support/TestContext.h"
#include "target/ComparisonSelectors.h"
#include "target/TargetPane.h"
#include "widgets/ReportListView.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void testCaptionAndCommands();
    void testShopActionsDisabledAtStart();
    void testSelectorsRestored_data();
    void testSelectorsRestored();
    void testOptionsAtFirstShow();
    void testFirstLoadShowsTotals();
    void testSourceListToggle();
    void testCustomListTabs();
    void testAssociationChange();
    void testStockModeColoursBarAndTab();
    void testOptionsReactToAccessibleToggle_data();
    void testOptionsReactToAccessibleToggle();
    void testAccountSelector();
    void testSourceListFillSortAndDelete();
    void testDebugViewToggle();
    void testExitAsks();
    void testBusyPanelMirrorsState();
    void testSplashPlacement();

private:
    TfrmMain* openWindow();
    template<typename T>
    T* child(const QString& name)
    {
        return namedChild<T>(m_window.get(), name);
    }

    ScriptedPrompt* m_prompt = nullptr;
    MockClock* m_clock = nullptr;
    std::unique_ptr<TestContext> m_test;
    AppContext* m_ctx = nullptr;
    std::unique_ptr<TfrmMain> m_window;
};

void TestMainWindow::init()
{
    m_test = std::make_unique<TestContext>();
    QVERIFY(m_test->isOpen());
    m_ctx = &m_test->ctx();
    m_prompt = &m_test->prompt();
    m_clock = &m_test->clock();
}

void TestMainWindow::cleanup()
{
    m_window.reset();
    m_test.reset();
}

TfrmMain* TestMainWindow::openWindow()
{
    m_window = std::make_unique<TfrmMain>(*m_ctx);
    m_window->show();
    return m_window.get();
}

void TestMainWindow::testCaptionAndCommands()
{
    openWindow();
    QCOMPARE(m_window->windowTitle(), u"Vornik V1.0"_s);

    const QList<std::pair<QString, QString>> actions = {
        {u"NSyncRun"_s, u"执行同步计划(&G)"_s},
        {u"NSyncConfig"_s, u"设置同步计划(&P)..."_s},
        {u"NAppKey"_s, u"配置淘宝授权证书(&K)..."_s},
        {u"NExit"_s, u"退出(&X)"_s},
        {u"NShowSource"_s, u"显示源宝贝表列表(&V)"_s},
        {u"NConfigSource"_s, u"配置源下载源(&C)..."_s},
        {u"NDownloadSource"_s, u"下载源宝贝库存数据(&D)"_s},
        {u"NAccountAdmin"_s, u"店铺帐号管理(&A)"_s},
        {u"NDownload"_s, u"使用源店铺配置下载目标店铺宝贝列表(&I)"_s},
        {u"NConfigTarget"_s, u"配置目标店铺下载源"_s},
        {u"NDownloadTarget"_s, u"使用目标店铺配置下载目标店铺宝贝列表"_s},
        {u"NUpload"_s, u"上传最新库存数量到目标店铺(&U)"_s},
        {u"NTotal"_s, u"源与目标宝贝检查统计工具(&C)"_s},
        {u"NUniqueCheck"_s, u"关联值自动检查工具(&O)"_s},
        {u"NCalc"_s, u"计算器(&C)"_s},
        {u"NOptimize"_s, u"对本机数据库进行优化..."_s},
        {u"NHelp"_s, u"联机帮助(&H)"_s},
        {u"NHome"_s, u"官方网站(&K)"_s},
        {u"NFeedback"_s, u"意见反馈(&F)"_s},
        {u"NUpgrade"_s, u"在线升级(&U)"_s},
        {u"NAbout"_s, u"关于(&A)..."_s},
        {u"_ShowSource"_s, u"显示源宝贝列表"_s},
        {u"_ConfigSource"_s, u"配置源下载源(对方店铺)"_s},
        {u"_DownloadSource"_s, u"下载源宝贝库存数据"_s},
        {u"_RefreshSource"_s, u"刷新"_s},
        {u"_SimpleTools"_s, u"简易统计工具"_s},
        {u"_ToolTotal"_s, u"源与目标宝贝检查统计工具"_s},
        {u"_ToolUnique"_s, u"关联值自动检查工具"_s},
        {u"_OnlineUpgrade"_s, u"在线升级"_s},
        {u"_AccountAdmin"_s, u"帐号管理"_s},
        {u"_Login"_s, u"登录"_s},
        {u"_ConfigTarget"_s, u"配置目标下载源(我的店铺)"_s},
        {u"_DownloadTarget"_s, u"下载目标店铺宝贝数据"_s},
        {u"_Upload"_s, u"上传最新库存到目标店铺"_s},
        {u"_RefeshObject"_s, u"刷新"_s},
        {u"_OtherFunctions"_s, u"其他功能"_s},
        {u"_delisting"_s, u"执行商品下架         "_s},
        {u"_listing"_s, u"执行商品上架"_s},
        {u"_UserGrade"_s, u"获取短授权"_s},
        {u"_updateprice"_s, u"上传更新商品价格"_s},
    };
    for (const auto& [name, caption] : actions)
        QCOMPARE(child<QAction>(name)->text(), caption);

    const QList<std::pair<QString, QString>> menus = {
        {u"_MenuFile"_s, u"文件(&F)"_s},  {u"_MenuView"_s, u"视图(&V)"_s}, {u"_MenuOperations"_s, u"操作(&O)"_s},
        {u"_MenuTools"_s, u"工具(&T)"_s}, {u"_MenuHelp"_s, u"帮助(&H)"_s},
    };
    for (const auto& [name, title] : menus)
        QCOMPARE(child<QMenu>(name)->title(), title);

    auto* source = child<QTabWidget>(u"_PageControlSource"_s);
    QCOMPARE(source->tabText(0), u" 源:宝贝列表(对方的店铺)"_s);
    QCOMPARE(source->tabText(2), u"自宝义商品库存列表"_s);
    auto* target = child<QTabWidget>(u"_PageControlTarget"_s);
    QCOMPARE(target->tabText(0), u"目标-店铺宝贝(我的店铺)"_s);
    QVERIFY(!target->isTabVisible(1));
    QCOMPARE(target->tabText(4), u"高级选项"_s);
    QCOMPARE(child<QLabel>(u"_StatusVersion"_s)->text(), u"版本:1.0.0.0"_s);

    const auto* targetList = child<QAbstractItemView>(u"_RzListViewTo"_s)->model();
    QCOMPARE(targetList->columnCount(), 16);
    QCOMPARE(targetList->headerData(0, Qt::Horizontal).toString(), u"淘宝会员号"_s);
    QCOMPARE(targetList->headerData(6, Qt::Horizontal).toString(), u"源数量"_s);
    QCOMPARE(child<QAbstractItemView>(u"_RzListViewFrom"_s)->model()->columnCount(), 14);
}

void TestMainWindow::testShopActionsDisabledAtStart()
{
    openWindow();
    for (const QString& name : {u"NDownload"_s, u"_Upload"_s, u"NUpload"_s, u"_delisting"_s, u"_listing"_s,
                                u"_UserGrade"_s, u"_updateprice"_s, u"_RefreshSource"_s})
        QVERIFY2(!child<QAction>(name)->isEnabled(), qPrintable(name));
    for (const QString& name :
         {u"_inventory"_s, u"_onsaleUpload"_s, u"_planupload"_s, u"_q"_s, u"_page_no"_s, u"_page_size"_s})
        QVERIFY2(!child<QWidget>(name)->isEnabled(), qPrintable(name));
    for (const QString& name : {u"_Login"_s, u"_DownloadSource"_s, u"_DownloadTarget"_s, u"NOptimize"_s})
        QVERIFY2(child<QAction>(name)->isEnabled(), qPrintable(name));
    for (const QString& name : {u"_chkNoOuterId"_s, u"_chkIgnoreCheck"_s, u"chkLogin"_s})
        QVERIFY2(!child<QCheckBox>(name)->isChecked(), qPrintable(name));
}

void TestMainWindow::testSelectorsRestored_data()
{
    QTest::addColumn<QString>("association");
    QTest::addColumn<QString>("stockMode");
    QTest::addColumn<int>("associationIndex");
    QTest::addColumn<int>("stockIndex");
    QTest::addColumn<QString>("tip");
    QTest::newRow("defaults")
        << u"0"_s << u"0"_s << 0 << 0
        << u"注意事项:\"主商家编码+颜色+SKU(尺码)\" 作为同步的关联值,如源与目标不一致,将不能同步到数据."_s;
    QTest::newRow("index 3, incremental")
        << u"3"_s << u"1"_s << 3 << 1
        << u"注意事项:\"主商家编码+SKU商家编码\" 作为同步的关联值,如源与目标不一致,将不能同步到数据."_s;
    QTest::newRow("damaged settings open as index 0")
        << u""_s << u"x"_s << 0 << 0
        << u"注意事项:\"主商家编码+颜色+SKU(尺码)\" 作为同步的关联值,如源与目标不一致,将不能同步到数据."_s;
}

void TestMainWindow::testSelectorsRestored()
{
    QFETCH(QString, association);
    QFETCH(QString, stockMode);
    QFETCH(int, associationIndex);
    QFETCH(int, stockIndex);
    QFETCH(QString, tip);
    m_ctx->store().params().SetParam(ParamNo::Association, association);
    m_ctx->store().params().SetParam(ParamNo::StockMode, stockMode);
    openWindow();

    const QColor pink(237, 128, 128);
    const QColor yellow(252, 247, 186);
    auto* uniqid = child<QComboBox>(u"_Uniqid"_s);
    QCOMPARE(uniqid->count(), 9);
    QCOMPARE(uniqid->currentIndex(), associationIndex);
    QCOMPARE(uniqid->palette().color(QPalette::Button), associationIndex == 0 ? pink : yellow);
    auto* stock = child<QComboBox>(u"_UpgradeStock"_s);
    QCOMPARE(stock->itemText(0), u"1.全量"_s);
    QCOMPARE(stock->itemText(1), u"2.增量"_s);
    QCOMPARE(stock->currentIndex(), stockIndex);
    QCOMPARE(stock->palette().color(QPalette::Button), stockIndex == 0 ? pink : yellow);
    QCOMPARE(child<QLabel>(u"_StatusTip"_s)->text(), tip);
    QCOMPARE(child<QTabWidget>(u"_PageControlTarget"_s)->tabText(0),
             stockIndex == 1 ? u"目标-店铺宝贝(我的店铺):增量更新"_s : u"目标-店铺宝贝(我的店铺)"_s);
    QCOMPARE(child<QAbstractButton>(u"_chkstock2"_s)->text(),
             stockIndex == 1 ? u"仅显示未上传增量更新过宝贝"_s : u"仅显示有库存差异的宝贝"_s);
}

void TestMainWindow::testOptionsAtFirstShow()
{
    m_ctx->store().params().SetParam(ParamNo::HideNonUnique, u"1"_s);
    // Reopen so that the migration reads the option again.
    QVERIFY(m_test->reopen());
    m_ctx = &m_test->ctx();
    m_clock->set(QDateTime(QDate(2026, 3, 7), QTime(15, 45)));
    openWindow();

    QVERIFY(child<QCheckBox>(u"_NoShowOnly"_s)->isChecked());
    QCOMPARE(child<QDateTimeEdit>(u"_NowDatetime"_s)->dateTime(), QDateTime(QDate(2026, 3, 7), QTime(8, 0)));
    QCOMPARE(child<QTimeEdit>(u"_EndTime"_s)->time(), QTime(22, 0));
    // The simple SKU setting is created switched on, and the option follows it.
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::SimpleSku), u"1"_s);
    QVERIFY(child<QCheckBox>(u"_chkSimpleSku"_s)->isChecked());
    child<QCheckBox>(u"_chkSimpleSku"_s)->click();
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::SimpleSku), u"0"_s);
}

void TestMainWindow::testFirstLoadShowsTotals()
{
    m_ctx->store().params().SetParam(ParamNo::SourceUpdateTime, u"2026/12/15 10:20:30"_s);
    openWindow();
    QTRY_COMPARE(child<QLabel>(u"_SourceTotal"_s)->text(), u" 共 0 项,其中有商家编码 0 项,无商家编码 0 项"_s);
    QCOMPARE(child<QLabel>(u"_SourceUpdateTime"_s)->text(), u"更新时间:2026/12/15 10:20:30"_s);
    QCOMPARE(child<QLabel>(u"_PriceTotal"_s)->text(), u" 当前显示共 0 项"_s);
    QCOMPARE(child<QLabel>(u"_StockTotal"_s)->text(), u" 当前显示共 0 项"_s);
    // The first load fills the target list too: nothing downloaded, nothing shown.
    QTRY_COMPARE(child<QLabel>(u"_ObjectTotal"_s)->text(), u" 当前显示共 0 项"_s);
    QCOMPARE(child<QAbstractItemView>(u"_RzListViewTo"_s)->model()->rowCount(), 0);
    QVERIFY(m_prompt->entries().isEmpty());
}

void TestMainWindow::testSourceListToggle()
{
    openWindow();
    auto* source = child<QTabWidget>(u"_PageControlSource"_s);
    auto* list = child<QWidget>(u"_RzListViewFrom"_s);
    QVERIFY(!source->tabBar()->isVisible());
    QVERIFY(!list->isVisible());
    const int collapsed = source->height();

    child<QAction>(u"_ShowSource"_s)->trigger();
    QVERIFY(source->tabBar()->isVisible());
    QVERIFY(list->isVisible());
    QCOMPARE(source->height(), 319);
    QCOMPARE(child<QAction>(u"_ShowSource"_s)->text(), u"隐藏源宝贝列表"_s);
    QCOMPARE(child<QAction>(u"NShowSource"_s)->text(), u"隐藏源宝贝列表"_s);
    QVERIFY(child<QAction>(u"_RefreshSource"_s)->isEnabled());

    // While a list of the source side loads, the toggle is refused with the reason.
    QTRY_VERIFY(!m_ctx->coordinator().isMainListLoading());
    QObject load;
    m_ctx->coordinator().begin(WorkCoordinator::listLoad(WorkCoordinator::Lane::Source, &load));
    child<QAction>(u"NShowSource"_s)->trigger();
    QVERIFY(list->isVisible());
    QCOMPARE(m_prompt->texts(), QStringList{u"正在读取数据,请稍候."_s});
    m_ctx->coordinator().end(&load);

    child<QAction>(u"NShowSource"_s)->trigger();
    QVERIFY(!list->isVisible());
    QCOMPARE(source->height(), collapsed);
    QCOMPARE(child<QAction>(u"_ShowSource"_s)->text(), u"显示源宝贝列表"_s);
    QVERIFY(!child<QAction>(u"_RefreshSource"_s)->isEnabled());
}

void TestMainWindow::testSourceListFillSortAndDelete()
{
    SqlUtil::exec(m_ctx->store().db(),
                  u"INSERT INTO TB_Source (title, outer_id, is_fenxiao) VALUES "
                  u"('外套', 'A01', 1), ('裤子', 'B02', 0), ('无编码', '', 0)"_s);
    openWindow();
    child<QAction>(u"_ShowSource"_s)->trigger();
    auto* view = child<ReportListView>(u"_RzListViewFrom"_s);
    ReportListModel* model = view->listModel();
    // The default filter shows the rows with a merchant code.
    QTRY_COMPARE(model->rowCount(), 2);
    QVERIFY(!isBusy(*m_ctx));
    QCOMPARE(child<QLabel>(u"_SourceTotal"_s)->text(), u" 当前显示共 2 项"_s);
    QVERIFY(!view->model()->data(view->model()->index(0, 0), Qt::DecorationRole).isNull());

    // The first header click sorts descending, the next one ascending.
    view->header()->sectionClicked(1);
    QCOMPARE(model->row(0).cells.at(1), u"B02"_s);
    view->header()->sectionClicked(1);
    QCOMPARE(model->row(0).cells.at(1), u"A01"_s);

    child<QAction>(u"_SourceDelete"_s)->trigger();
    QCOMPARE(m_prompt->last().text, u"请选择要删除的项"_s);

    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_prompt->queue(true);
    child<QAction>(u"_SourceDelete"_s)->trigger();
    QCOMPARE(m_prompt->entries().at(m_prompt->entries().size() - 1).text, u"是否要删除:A01.外套"_s);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(SqlUtil::scalar(m_ctx->store().db(), u"SELECT COUNT(*) FROM TB_Source WHERE outer_id = 'A01'"_s).toInt(),
             0);
    QCOMPARE(child<QLabel>(u"_SourceTotal"_s)->text(), u" 当前显示共 1 项"_s);

    // "显示所有" ends with the totals of the whole table.
    child<QRadioButton>(u"_chkSourceAll"_s)->click();
    QTRY_COMPARE(model->rowCount(), 2);
    QCOMPARE(child<QLabel>(u"_SourceTotal"_s)->text(), u" 共 2 项,其中有商家编码 1 项,无商家编码 1 项"_s);

    // The clipboard items act on the selection; with nothing selected the clipboard keeps its text.
    QGuiApplication::clipboard()->setText(u"kept"_s);
    view->clearSelection();
    child<QAction>(u"_RzListViewFrom_CopyUrl"_s)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"kept"_s);
    view->selectAll();
    child<QAction>(u"_RzListViewFrom_Copy0"_s)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), model->row(0).cells.at(0) + u"\r\n"_s + model->row(1).cells.at(0));
}

void TestMainWindow::testAccountSelector()
{
    SqlUtil::exec(m_ctx->store().db(),
                  u"INSERT INTO _Account (UserName, Password, PasswordPlace) VALUES "
                  u"(' 青竹小铺 ', 'pw1', 1), ('云朵衣橱', '', 2)"_s);
    m_ctx->store().params().SetParam(ParamNo::LastAccount, u"云朵衣橱"_s);
    openWindow();
    auto* users = child<QComboBox>(u"_users"_s);
    QTRY_COMPARE(users->count(), 2);
    QCOMPARE(users->currentText(), u"云朵衣橱"_s);
    QCOMPARE(m_ctx->app().UserNick, u"云朵衣橱"_s);
    // Its password is in the keychain: the login reads it from there.
    QCOMPARE(m_ctx->app().UserPassword, QString());
    QVERIFY(m_ctx->app().UserPasswordInKeychain);

    users->setCurrentIndex(0);
    emit users->activated(0);
    QCOMPARE(users->itemText(0), u"青竹小铺"_s);
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::LastAccount), u"青竹小铺"_s);
    QCOMPARE(m_ctx->app().UserNick, u"青竹小铺"_s);
    QCOMPARE(m_ctx->app().UserPassword, u"pw1"_s);
    QVERIFY(!m_ctx->app().UserPasswordInKeychain);
    users->setCurrentIndex(1);
    emit users->activated(1);
    QVERIFY(m_ctx->app().UserPasswordInKeychain);
}

void TestMainWindow::testCustomListTabs()
{
    SqlUtil::exec(m_ctx->store().db(),
                  u"INSERT INTO TB_Source_Price (outer_id, Price) VALUES ('A01', 10.5), "
                  u"('B02', 3), ('A03', 7)"_s);
    SqlUtil::exec(m_ctx->store().db(), u"INSERT INTO TB_Source_Stock (outer_id, color, num) VALUES (' S1', '红', 2)"_s);
    openWindow();
    QTRY_VERIFY(!isBusy(*m_ctx));
    auto* tabs = child<QTabWidget>(u"_PageControlSource"_s);
    const QAbstractItemModel* prices = child<QAbstractItemView>(u"_RzListViewPrice"_s)->model();
    const QAbstractItemModel* stock = child<QAbstractItemView>(u"_RzListViewStock"_s)->model();

    // The tab loads its list when it comes to the front, numbered from 1.
    tabs->setCurrentIndex(1);
    QTRY_COMPARE(child<QLabel>(u"_PriceTotal"_s)->text(), u" 当前显示共 3 项"_s);
    QCOMPARE(prices->index(2, 0).data().toString(), u"3"_s);
    QCOMPARE(prices->index(0, 2).data().toString(), u"10.5"_s);

    // The price keyword is trimmed, the stock keyword is not.
    child<QLineEdit>(u"_SourceKeywordPrice"_s)->setText(u" A0 "_s);
    child<QPushButton>(u"_SearchPrice"_s)->click();
    QTRY_COMPARE(prices->rowCount(), 2);
    QTRY_VERIFY(!isBusy(*m_ctx));
    tabs->setCurrentIndex(2);
    QTRY_COMPARE(stock->rowCount(), 1);
    QTRY_VERIFY(!isBusy(*m_ctx));
    child<QLineEdit>(u"_SourceKeywordStock"_s)->setText(u"S1 "_s);
    child<QPushButton>(u"_SearchStock"_s)->click();
    QTRY_COMPARE(child<QLabel>(u"_StockTotal"_s)->text(), u" 当前显示共 0 项"_s);
    QVERIFY(m_prompt->entries().isEmpty());
}

void TestMainWindow::testAssociationChange()
{
    openWindow();
    auto* uniqid = child<QComboBox>(u"_Uniqid"_s);

    m_prompt->queue(false);
    uniqid->setCurrentIndex(5);
    emit uniqid->activated(5);
    QCOMPARE(uniqid->currentIndex(), 0);
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::Association), u"0"_s);
    QCOMPARE(m_prompt->last().icon, Prompt::Icon::Warning);

    m_prompt->queue(true);
    uniqid->setCurrentIndex(5);
    emit uniqid->activated(5);
    QCOMPARE(m_window->targetPane()->selectors().association(), 5);
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::Association), u"5"_s);
    QCOMPARE(uniqid->palette().color(QPalette::Button), QColor(252, 247, 186));
    QVERIFY(child<QLabel>(u"_StatusTip"_s)->text().contains(u"\"主商家编码+SKU(尺码)\""_s));
}

void TestMainWindow::testStockModeColoursBarAndTab()
{
    openWindow();
    // The first load is over: a change of the mode is not refused under it.
    QTRY_VERIFY(!child<QLabel>(u"_ObjectUpdateTime"_s)->text().isEmpty());
    QTRY_VERIFY(!isBusy(*m_ctx));
    auto* stock = child<QComboBox>(u"_UpgradeStock"_s);
    auto* tabs = child<QTabWidget>(u"_PageControlTarget"_s);
    const auto barColour = [this] { return child<QWidget>(u"_ObjectOptionsBar"_s)->palette().color(QPalette::Window); };
    // Drawn as the user sees it, a little inside the tab's frame and clear of its caption.
    const auto tabColour = [tabs] {
        return tabs->tabBar()->grab().toImage().pixelColor(tabs->tabBar()->tabRect(0).topLeft() + QPoint(4, 4));
    };
    const QColor full = child<QWidget>(u"_SourceFilterBar"_s)->palette().color(QPalette::Window);

    m_prompt->queue(true);
    stock->setCurrentIndex(1);
    emit stock->activated(1);
    QCOMPARE(barColour(), QColor(252, 247, 186));
    QCOMPARE(tabColour(), QColor(252, 247, 186));

    QTRY_VERIFY(!isBusy(*m_ctx));
    m_prompt->queue(true);
    stock->setCurrentIndex(0);
    emit stock->activated(0);
    QCOMPARE(barColour(), full);
    QCOMPARE(tabColour(), full);
}

void TestMainWindow::testOptionsReactToAccessibleToggle_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // The source filter "显示所有" adds the row without a merchant code.
    QTest::newRow("radio of the source filters") << u"_chkSourceAll"_s << u"_RzListViewFrom"_s << 3 << 4;
    // The view mode "显示所有" adds the target row without a stock difference.
    QTest::newRow("radio of the view modes") << u"_chkstock1"_s << u"_RzListViewTo"_s << 2 << 3;
    // K1 is not unique among the source rows: its target row goes.
    QTest::newRow("check box") << u"_NoShowOnly"_s << u"_RzListViewTo"_s << 2 << 0;
}

void TestMainWindow::testOptionsReactToAccessibleToggle()
{
    QFETCH(QString, control);
    QFETCH(QString, list);
    QFETCH(int, before);
    QFETCH(int, after);
    const QString account = u"云朵衣橱"_s;
    SqlUtil::exec(m_ctx->store().db(), u"INSERT INTO _Account (UserName, Password) VALUES (?, 'pw')"_s, {account});
    m_ctx->store().params().SetParam(ParamNo::LastAccount, account);
    SqlUtil::exec(m_ctx->store().db(),
                  u"INSERT INTO TB_Source (title, outer_id, color, sku, num) VALUES "
                  u"('外套', 'K1', '红', 'L', 2), ('外套', 'K1', '红', 'L', 3), ('裤子', 'K2', '黑', 'M', 5), "
                  u"('无编码', '', '', '', 1)"_s);
    SqlUtil::exec(m_ctx->store().db(),
                  u"INSERT INTO TB_Object (UserID, title, outer_id, color, sku, num) VALUES "
                  u"(?, '外套', 'K1', '红', 'L', 1), (?, '裤子', 'K2', '黑', 'M', 5)"_s,
                  {account, account});
    openWindow();
    // After the first load, which comes once the window has painted, nothing loads unasked.
    QTRY_COMPARE(child<QAbstractItemView>(u"_RzListViewTo"_s)->model()->rowCount(), 2);
    QTRY_VERIFY(!isBusy(*m_ctx));
    child<QAction>(u"_ShowSource"_s)->trigger();
    const QAbstractItemModel* model = child<QAbstractItemView>(list)->model();
    QTRY_COMPARE(model->rowCount(), before);
    QTRY_VERIFY(!isBusy(*m_ctx));

    // A screen reader toggles the button without clicking it.
    auto* button = child<QAbstractButton>(control);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible && accessible->actionInterface());
    QVERIFY(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    QSignalSpy loads(&m_ctx->coordinator(), &WorkCoordinator::begun);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(button->isChecked());
    QTRY_COMPARE(model->rowCount(), after);
    QTRY_VERIFY(!isBusy(*m_ctx));
    // One change, one load: the button that lost its check does not load the list again.
    QCOMPARE(loads.count(), 1);
}

void TestMainWindow::testDebugViewToggle()
{
    openWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto* view = child<QPlainTextEdit>(u"_DebugView"_s);
    QVERIFY(!view->isVisible());
    QTest::keyClick(m_window.get(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(view->isVisible());
    m_ctx->debugLog().appendIfVisible(u"<items_list_get_response/>"_s);
    QCOMPARE(view->toPlainText(), u"<items_list_get_response/>"_s);
    QTest::keyClick(m_window.get(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!view->isVisible());
    QVERIFY(!m_ctx->debugLog().isVisible());
}

void TestMainWindow::testExitAsks()
{
    openWindow();
    m_prompt->queue(false);
    child<QAction>(u"NExit"_s)->trigger();
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_prompt->last().text, u"是否要退出软件?"_s);
    QCOMPARE(m_prompt->last().title, u"提示"_s);
    QCOMPARE(m_prompt->last().kind, u"question"_s);

    m_prompt->queue(true);
    child<QAction>(u"NExit"_s)->trigger();
    QVERIFY(!m_window->isVisible());
}

void TestMainWindow::testBusyPanelMirrorsState()
{
    openWindow();
    auto* panel = child<QWidget>(u"_BusyPanel2"_s);
    QVERIFY(!panel->isVisible());
    QSignalSpy cancelled(&m_ctx->targetBusy(), &BusyPanel::cancelRequested);
    m_ctx->targetBusy().show(u"读取数据中..."_s);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->findChild<QLabel*>(u"Caption"_s)->text(), u"读取数据中..."_s);
    QVERIFY(!panel->findChild<QLabel*>(u"RetryLabel"_s)->isVisible());
    m_ctx->targetBusy().setRetryVisible(true);
    QVERIFY(panel->findChild<QLabel*>(u"RetryLabel"_s)->isVisible());
    QCOMPARE(panel->findChild<QLabel*>(u"RetryLabel"_s)->text(), u"重试 = 10"_s);

    // "取消" hides the panel (a job on it is cancelled, its request in flight left to finish) and refills
    // the target list.
    QTest::mouseClick(panel->findChild<QAbstractButton*>(u"CancelButton"_s), Qt::LeftButton);
    QCOMPARE(cancelled.count(), 1);
    QTRY_VERIFY(!panel->isVisible());
    QVERIFY(!isBusy(*m_ctx));
}

void TestMainWindow::testSplashPlacement()
{
    const QPoint at = TfrmLoginShow::placement(QRect(0, 0, 1280, 800), QSize(467, 307));
    // round(800 / 2) - round(307 / 1.4) = 400 - 219
    QCOMPARE(at, QPoint(406, 181));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
