/*
 * GUI tests of the item-list window, driven through its named child widgets and actions. init
 * opens a TestContext and keeps pointers to its context, scripted prompt and clock, then clears
 * the target list's saved groups. open creates the window once, routes page opening into m_opened,
 * sets the window up for one list and waits until the busy panel hides. Questions and text inputs
 * are answered from the prompt's queue, filled before the action that asks them is triggered.
 * Custom dialogs are driven through onNextDialog, which is armed before the trigger.
 */
#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/ReportListModel.h"
#include "common/Timing.h"
#include "source/GroupFilterBox.h"
#include "source/TfrmFromDownload.h"
#include "store/SqlUtil.h"
#include "store/TADOMain.h"
#include "support/MockClock.h"
#include "support/NamedChild.h"
#include "support/ScriptedPrompt.h"
#include "support/TempStore.h"
#include "support/TestContext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Unlike the unit test's constant, this one already ends in ?id=, so item() appends only the id.
const QString ItemUrl = u"http://item.taobao.com/item.htm?id="_s;
}

class TestItemListWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void testOpeningPerList_data();
    void testOpeningPerList();
    void testCheckMarksStoredOnlyBySave();
    void testGroupNameRefused_data();
    void testGroupNameRefused();
    void testRenameToNameOfOtherList();
    void testDeleteGroupDeletesItsItemsOnly();
    void testDeleteQuestion_data();
    void testDeleteQuestion();
    void testCustomCode_data();
    void testCustomCode();
    void testKeywordWithQuote();
    void testExportIsGb18030OrUtf8WithCrlf();
    void testOpenPageOnlyWebAddresses_data();
    void testOpenPageOnlyWebAddresses();
    void testHeaderClicksFlipDirection();
    void testMoveToGroup();
    void testAddByAddressRefusesLine();
    void testAddByAddressSkipsDuplicates();

private:
    qint64 group(const QString& name, int tag);
    qint64 item(int tag, qint64 groupId, const QString& numIid, const QString& outerId = QString(),
                const QString& outerId2 = QString(), const QString& title = QString());
    QVariant value(const QString& sql, const QVariantList& values = {});
    void open(int tag, bool loggedIn = false);
    void waitForList();
    void selectRows(const QList<int>& rows);
    int rowOf(qint64 key) const;
    void trigger(const QString& action);
    // Runs check on the next modal dialog once it shows; the check must close it.
    void onNextDialog(std::function<void(QDialog*)> check);
    QStringList shownIds() const;

    template<typename T>
    T* child(const QString& name) const
    {
        return namedChild<T>(m_window.get(), name);
    }

    // Non-owning pointers into m_test, valid from init until cleanup resets it.
    ScriptedPrompt* m_prompt = nullptr;
    MockClock* m_clock = nullptr;
    std::unique_ptr<TestContext> m_test;
    AppContext* m_ctx = nullptr;
    // Created on the first open and reused by later opens in the same test, so state left from one
    // list's opening can be checked on the next.
    std::unique_ptr<TfrmFromDownload> m_window;
    // URLs the window asked to open, collected by the opener set in open instead of being opened.
    QList<QUrl> m_opened;
};

void TestItemListWindow::init()
{
    m_test = std::make_unique<TestContext>();
    QVERIFY(m_test->isOpen());
    m_ctx = &m_test->ctx();
    m_prompt = &m_test->prompt();
    m_clock = &m_test->clock();
    // A new store checks the target list's default group; the tests choose their groups themselves.
    QVERIFY(m_ctx->store().params().SetParam(ParamNo::TargetGroups, QString()));
    m_opened.clear();
}

void TestItemListWindow::cleanup()
{
    // The window was built from the context, so it is destroyed first.
    m_window.reset();
    m_test.reset();
}

qint64 TestItemListWindow::group(const QString& name, int tag)
{
    return SqlUtil::exec(m_ctx->store().db(), u"INSERT INTO TB_Groups (GroupName, Tag) VALUES (?, ?)"_s, {name, tag})
        .lastInsertId()
        .toLongLong();
}

qint64 TestItemListWindow::item(int tag, qint64 groupId, const QString& numIid, const QString& outerId,
                                const QString& outerId2, const QString& title)
{
    return SqlUtil::exec(m_ctx->store().db(),
                         u"INSERT INTO TB_URL (Tag, uGroup, num_iid, detail_url, outer_id, outer_id2, title) "
                         u"VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                         {tag, groupId, numIid, QString(ItemUrl + numIid), outerId, outerId2, title})
        .lastInsertId()
        .toLongLong();
}

QVariant TestItemListWindow::value(const QString& sql, const QVariantList& values)
{
    return SqlUtil::scalar(m_ctx->store().db(), sql, values);
}

void TestItemListWindow::open(int tag, bool loggedIn)
{
    if (!m_window) {
        m_window = std::make_unique<TfrmFromDownload>(*m_ctx, nullptr);
        m_window->setUrlOpener([this](const QUrl& url) { m_opened.append(url); });
    }
    // Tag 0 gets the source caption and any other tag the target caption; loggedIn is passed
    // through.
    m_window->setupForList(static_cast<ListTag>(tag),
                           tag == 0 ? u"配置源下载源(对方店铺)"_s : u"配置目标下载源(我的店铺)"_s, loggedIn);
    m_window->show();
    // The list fills while the event loop runs, so every open waits for the busy panel before a
    // test reads rows.
    waitForList();
}

void TestItemListWindow::waitForList()
{
    // QTRY_VERIFY spins the event loop until the panel is hidden or its timeout passes.
    QTRY_VERIFY(!m_window->busyPanel().isVisible());
}

// Replaces the selection with whole rows. NoUpdate then moves the current index to the first row
// without touching the selection just made.
void TestItemListWindow::selectRows(const QList<int>& rows)
{
    auto* view = child<QTreeView>(u"_RzListViewURL"_s);
    view->clearSelection();
    for (int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        view->selectionModel()->setCurrentIndex(view->model()->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
}

// Linear search of the shown rows by key; returns -1 when the key is not shown.
int TestItemListWindow::rowOf(qint64 key) const
{
    const ReportListModel* model = m_window->listModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->row(r).key == key)
            return r;
    }
    return -1;
}

void TestItemListWindow::trigger(const QString& action)
{
    child<QAction>(action)->trigger();
}

void TestItemListWindow::onNextDialog(std::function<void(QDialog*)> check)
{
    // The zero-delay timer is queued before the action runs. It fires inside the modal dialog's
    // own event loop, where activeModalWidget finds that dialog. A failed QVERIFY returns only
    // from this lambda.
    QTimer::singleShot(0, this, [check] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        check(dialog);
    });
}

QStringList TestItemListWindow::shownIds() const
{
    QStringList ids;
    // Column 1 holds the item id; the list is sorted so checks ignore display order.
    for (const ListRow& row : m_window->listModel()->rows())
        ids.append(row.cells.at(1));
    ids.sort();
    return ids;
}

void TestItemListWindow::testOpeningPerList_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("searchAdd");
    QTest::addColumn<QString>("lacks");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("colours");
    // Per list: the texts of the search-add action and the lacks filter, the total label, and
    // whether rows carry a background colour. The source list has three items and the target list
    // one.
    QTest::newRow("source") << 0 << true << u"搜索添加宝贝链接(源店铺)"_s << u"显示[配置目标店铺下载源]没有的宝贝"_s
                            << u" 共 3 项  ,  当前显示3 项"_s << true;
    QTest::newRow("target, logged in") << 1 << true << u"搜索添加宝贝链接(目标店铺)"_s
                                       << u"显示[配置源下载源]没有的宝贝"_s << u" 共 1 项  ,  当前显示1 项"_s << false;
    QTest::newRow("target, logged out") << 1 << false << u"搜索添加宝贝链接(目标店铺)"_s
                                        << u"显示[配置源下载源]没有的宝贝"_s << u" 共 1 项  ,  当前显示1 项"_s << false;
}

void TestItemListWindow::testOpeningPerList()
{
    QFETCH(int, tag);
    QFETCH(bool, loggedIn);
    QFETCH(QString, searchAdd);
    QFETCH(QString, lacks);
    QFETCH(QString, total);
    QFETCH(bool, colours);
    const qint64 s = group(u"s"_s, 0);
    item(0, s, u"1"_s, u"A"_s);
    item(0, s, u"2"_s, QString(), QString(), u"标题"_s);
    item(0, s, u"3"_s, u"X"_s, u"null"_s);
    item(1, group(u"t"_s, 1), u"9"_s, u"A"_s);

    // A keyword and the lacks filter left from an earlier opening of the other list are reset.
    open(1 - tag);
    child<QLineEdit>(u"_Keyword"_s)->setText(u"no such item"_s);
    child<QCheckBox>(u"_LacksFilter"_s)->setChecked(true);
    open(tag, loggedIn);

    // The action and filter texts name the list being shown, and the old keyword and lacks check
    // are gone.
    QCOMPARE(child<QAction>(u"_SearchAdd"_s)->text(), searchAdd);
    QCOMPARE(child<QCheckBox>(u"_LacksFilter"_s)->text(), lacks);
    QVERIFY(!child<QCheckBox>(u"_LacksFilter"_s)->isChecked());
    QVERIFY(child<QLineEdit>(u"_Keyword"_s)->text().isEmpty());
    QCOMPARE(child<QLabel>(u"_Total"_s)->text(), total);
    // Download on sale is shown only for the target list and enabled only when logged in there.
    // Empty-code and codes-from-titles belong to the target list, generated codes to the source
    // list.
    QCOMPARE(child<QAction>(u"_DownloadOnsale"_s)->isVisible(), tag == 1);
    QCOMPARE(child<QAction>(u"_DownloadOnsale"_s)->isEnabled(), tag == 1 && loggedIn);
    QCOMPARE(child<QAction>(u"_SetCodeEmpty"_s)->isVisible(), tag == 1);
    QCOMPARE(child<QAction>(u"_CodesFromTitles"_s)->isVisible(), tag == 1);
    QCOMPARE(child<QAction>(u"_GenerateCodes"_s)->isVisible(), tag == 0);
    const QModelIndex first = m_window->listModel()->index(0, 0);
    // Only source rows carry a background colour. Row 2 is item 3, whose outer_id X sorts last,
    // and is expected in a light red.
    QCOMPARE(first.data(Qt::BackgroundRole).isValid(), colours);
    if (colours) {
        QCOMPARE(m_window->listModel()->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 240, 240));
        // The "null" custom code shows as an empty code; rows come ordered by outer_id.
        QCOMPARE(m_window->listModel()->rows().at(0).cells,
                 (QStringList{QString(), u"2"_s, u"标题"_s, ItemUrl + u"2"_s, QString(), QString()}));
    }
}

// Check marks change only in the model until Save. Cancel closes without writing, so both rows
// keep the bCheck of 1 they had on insertion, summing to 2.
void TestItemListWindow::testCheckMarksStoredOnlyBySave()
{
    const qint64 g = group(u"g"_s, 0);
    const qint64 a = item(0, g, u"1"_s);
    const qint64 b = item(0, g, u"2"_s);
    open(0);
    auto* checkAll = child<QCheckBox>(u"_CheckAll"_s);
    checkAll->click(); // checks all (already checked)
    checkAll->click(); // unchecks all
    QVERIFY(!m_window->listModel()->row(0).checked);
    child<QPushButton>(u"_Cancel"_s)->click();
    QVERIFY(!m_window->isVisible());
    QCOMPARE(value(u"SELECT SUM(bCheck) FROM TB_URL"_s).toInt(), 2);

    open(0);
    // Reopening reloads the marks from the store, so row 0 is checked again.
    QVERIFY(m_window->listModel()->row(0).checked);
    selectRows({rowOf(b)});
    trigger(u"_UncheckSelected"_s);
    child<QPushButton>(u"_SaveConfig"_s)->click();
    QCOMPARE(m_prompt->last().text, u"保存配置下载源完成,请确认"_s);
    // Save writes every row's mark: a stays 1 and the unchecked b becomes 0.
    QCOMPARE(value(u"SELECT bCheck FROM TB_URL WHERE Uniqid = ?"_s, {a}).toInt(), 1);
    QCOMPARE(value(u"SELECT bCheck FROM TB_URL WHERE Uniqid = ?"_s, {b}).toInt(), 0);
    // Escape closes the window as well.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
}

void TestItemListWindow::testGroupNameRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("message");
    // Blank input is refused with an information icon. A name already in the list, compared
    // without letter case, is refused with a warning quoting the typed name.
    QTest::newRow("empty") << u"  "_s << int(Prompt::Icon::Information) << u"新建失败,组名不能为空."_s;
    QTest::newRow("exists") << u"默认组"_s << int(Prompt::Icon::Warning) << u"\"默认组\"该组已存在,请重新输入组名."_s;
    QTest::newRow("exists, letter case aside")
        << u"shoes"_s << int(Prompt::Icon::Warning) << u"\"shoes\"该组已存在,请重新输入组名."_s;
}

void TestItemListWindow::testGroupNameRefused()
{
    QFETCH(QString, typed);
    QFETCH(int, icon);
    QFETCH(QString, message);
    // SHOES is a source group, so typed shoes collides. 默认组 already exists in a new store's source
    // list, as the filter's group list in testDeleteGroupDeletesItsItemsOnly shows.
    group(u"SHOES"_s, 0);
    open(0);
    const int before = value(u"SELECT COUNT(*) FROM TB_Groups"_s).toInt();
    // The queued text answers the name input, so the input is the first prompt entry and the
    // refusal the last.
    m_prompt->queue(typed);
    trigger(u"_NewGroup"_s);
    QCOMPARE(m_prompt->entries().at(0).title, u"新建组"_s);
    QCOMPARE(m_prompt->entries().at(0).text, u"请输入新组名:\n"_s);
    QCOMPARE(m_prompt->last().text, message);
    QCOMPARE(int(m_prompt->last().icon), icon);
    // No group row is added in any refused case.
    QCOMPARE(value(u"SELECT COUNT(*) FROM TB_Groups"_s).toInt(), before);
}

void TestItemListWindow::testRenameToNameOfOtherList()
{
    const qint64 source = group(u"甲"_s, 0);
    const qint64 target = group(u"乙"_s, 1);
    const qint64 targetTwin = group(u"甲"_s, 1);
    open(0);
    // Checking a group in the filter saves the source selection at once.
    auto* filter = child<GroupFilterBox>(u"_GroupFilter"_s);
    filter->setChecked(u"甲"_s, true);
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::SourceGroups), u"甲"_s);

    m_prompt->queue(u"乙"_s);
    trigger(u"_RenameGroup"_s);
    // The rename input's title quotes the old name, and the old name follows the label as the
    // default text.
    QCOMPARE(m_prompt->entries().at(0).title, u"修改组名:\"甲\""_s);
    QCOMPARE(m_prompt->entries().at(0).text, u"请输入新组名:\n甲"_s);
    QCOMPARE(m_prompt->last().text, u"修改组名完成,请确认."_s);
    QCOMPARE(value(u"SELECT GroupName FROM TB_Groups WHERE Uniqid = ?"_s, {source}).toString(), u"乙"_s);
    QCOMPARE(value(u"SELECT GroupName FROM TB_Groups WHERE Uniqid = ?"_s, {target}).toString(), u"乙"_s);
    QCOMPARE(value(u"SELECT GroupName FROM TB_Groups WHERE Uniqid = ?"_s, {targetTwin}).toString(), u"甲"_s);
    // The filter keeps the renamed group checked under its new name.
    QCOMPARE(filter->checkedNames(), QStringList{u"乙"_s});

    // A second rename to a name of this list is refused.
    m_prompt->clear();
    m_prompt->queue(u"默认组"_s);
    trigger(u"_RenameGroup"_s);
    QCOMPARE(m_prompt->last().text, u"\"默认组\"该组已存在,请重新输入组名."_s);
    QCOMPARE(value(u"SELECT GroupName FROM TB_Groups WHERE Uniqid = ?"_s, {source}).toString(), u"乙"_s);
}

void TestItemListWindow::testDeleteGroupDeletesItsItemsOnly()
{
    const qint64 gone = group(u"G"_s, 0);
    const qint64 kept = group(u"H"_s, 0);
    item(0, gone, u"1"_s);
    item(0, kept, u"2"_s);
    item(1, group(u"G"_s, 1), u"3"_s);
    open(0);
    // With no group checked, delete only asks for a group to be chosen.
    trigger(u"_DeleteGroup"_s);
    QCOMPARE(m_prompt->last().text, u"请选择组."_s);

    child<GroupFilterBox>(u"_GroupFilter"_s)->setChecked(u"G"_s, true);
    m_prompt->clear();
    // Answers the warning below with yes.
    m_prompt->queue(true);
    trigger(u"_DeleteGroup"_s);
    QCOMPARE(m_prompt->entries().at(0).text,
             u"是否要删除所选组:\"G\"\r\n\r\n注意:删除组将会删除该组下所有人员,是否继续?"_s);
    QCOMPARE(m_prompt->entries().at(0).icon, Prompt::Icon::Warning);
    QCOMPARE(m_prompt->last().text, u"删除组完成,请确认."_s);
    waitForList();
    // Only G's source item 1 is gone. The target item under the other list's G, and that group
    // row, remain.
    QCOMPARE(shownIds(), QStringList{u"2"_s});
    QCOMPARE(value(u"SELECT COUNT(*) FROM TB_URL WHERE Tag = 1"_s).toInt(), 1);
    QCOMPARE(value(u"SELECT COUNT(*) FROM TB_Groups WHERE GroupName = 'G'"_s).toInt(), 1);
    // The filter's group list is rebuilt without G, with 默认组 first.
    QCOMPARE(child<GroupFilterBox>(u"_GroupFilter"_s)->groups(), (QStringList{u"默认组"_s, u"H"_s}));
}

void TestItemListWindow::testDeleteQuestion_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("question");
    // One selected row names its address in the question; several rows give the count.
    QTest::newRow("one row names its address") << QList<int>{1} << u"是否要删除: "_s + ItemUrl + u"2"_s;
    QTest::newRow("several rows") << QList<int>{0, 2} << u"是否要删除选中的 2 个项?"_s;
}

void TestItemListWindow::testDeleteQuestion()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, question);
    const qint64 g = group(u"g"_s, 0);
    // Each item's merchant code equals its id, so rows are shown in id order.
    for (const QString& id : {u"1"_s, u"2"_s, u"3"_s})
        item(0, g, id, id);
    open(0);
    selectRows(rows);
    // Answering no leaves all three rows. The same selection deleted again with yes removes
    // exactly the selected rows from both the view and the store.
    m_prompt->queue(false);
    trigger(u"_DeleteSelected"_s);
    QCOMPARE(m_prompt->last().text, question);
    QCOMPARE(value(u"SELECT COUNT(*) FROM TB_URL"_s).toInt(), 3);
    m_prompt->queue(true);
    trigger(u"_DeleteSelected"_s);
    waitForList();
    QCOMPARE(m_window->listModel()->rowCount(), 3 - rows.size());
    QCOMPARE(value(u"SELECT COUNT(*) FROM TB_URL"_s).toInt(), 3 - rows.size());
}

void TestItemListWindow::testCustomCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    // Typed codes are trimmed. null is stored as typed but displayed empty. A code another item in
    // this list has, compared without case (k1 against K1), or a blank input is refused, and OLD
    // stays both shown and stored.
    QTest::newRow("trimmed code") << u" K9 "_s << u"K9"_s << u"K9"_s << QString();
    QTest::newRow("null shows empty") << u"null"_s << QString() << u"null"_s << QString();
    QTest::newRow("taken by another item")
        << u"k1"_s << u"OLD"_s << u"OLD"_s << u"自定义商家编码失败,原因:\"k1\"商家编码已存在."_s;
    QTest::newRow("empty") << u" "_s << u"OLD"_s << u"OLD"_s << u"自定义商家编码不能为空,请重新输入."_s;
}

void TestItemListWindow::testCustomCode()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    const qint64 g = group(u"g"_s, 1);
    item(1, g, u"1"_s, QString(), u"K1"_s);
    const qint64 own = item(1, g, u"2"_s, u"OLD"_s, u"OLD"_s);
    open(1);
    const int row = rowOf(own);
    selectRows({row});
    m_prompt->queue(typed);
    trigger(u"_CustomCode"_s);
    // The input's title carries the row's address, and its default text is the current code OLD.
    QCOMPARE(m_prompt->entries().at(0).title, u"自定义商家编码 URL:"_s + ItemUrl + u"2"_s);
    QCOMPARE(m_prompt->entries().at(0).text, u"请输入商家编码:\nOLD"_s);
    if (!message.isEmpty())
        QCOMPARE(m_prompt->last().text, message);
    else
        QCOMPARE(m_prompt->entries().size(), 1);
    // Cell 0 is the displayed code.
    QCOMPARE(m_window->listModel()->row(row).cells.at(0), shown);
    QCOMPARE(value(u"SELECT outer_id2 FROM TB_URL WHERE Uniqid = ?"_s, {own}).toString(), stored);
}

void TestItemListWindow::testKeywordWithQuote()
{
    const qint64 g = group(u"g"_s, 0);
    item(0, g, u"1"_s, QString(), QString(), u"O'Neil 连衣裙"_s);
    item(0, g, u"2"_s, QString(), QString(), u"ONeil"_s);
    open(0);
    child<QLineEdit>(u"_Keyword"_s)->setText(u"o'neil"_s);
    child<QPushButton>(u"_Search"_s)->click();
    waitForList();
    // o'neil finds O'Neil 连衣裙 without regard to case, but not ONeil, so the quote is matched
    // literally.
    QCOMPARE(shownIds(), QStringList{u"1"_s});
    // The total still counts both items of the list, while the current figure counts the one
    // shown.
    QCOMPARE(child<QLabel>(u"_Total"_s)->text(), u" 共 2 项  ,  当前显示1 项"_s);
}

void TestItemListWindow::testExportIsGb18030OrUtf8WithCrlf()
{
    const qint64 g = group(u"g"_s, 0);
    item(0, g, u"1"_s, u"A"_s, QString(), u"中文,逗号😀"_s);
    item(0, g, u"2"_s, u"B"_s);
    // Every row gets a status and a nick so the last two export columns are filled; onsale is
    // exported as 销售中.
    SqlUtil::exec(m_ctx->store().db(), u"UPDATE TB_URL SET approve_status = 'onsale', nick = 'n'"_s);
    open(0);
    selectRows({0, 1});
    const QString path = m_test->temp().paths().appPath + u"out.csv"_s;
    QFile stale(path);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // The stale file is longer than the export, so the comparison below also proves the file is
    // truncated rather than partly overwritten.
    stale.write("an older and longer file that must be replaced entirely");
    stale.close();
    // A single queued string answers the save prompt with a path and keeps the first filter, GBK.
    m_prompt->queue(path);
    trigger(u"_SaveAs"_s);
    // The save prompt's text lists the two filters, then the suggested file name.
    QCOMPARE(m_prompt->entries().at(0).text,
             u"CSV (GBK) (*.csv);;CSV (UTF-8, Excel) (*.csv)\nurlExport20261216093000"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray url1 = ItemUrl.toLatin1() + "1";
    const QByteArray url2 = ItemUrl.toLatin1() + "2";
    // 中文 D6D0 CEC4, 逗号 B6BA BAC5 (GBK's bytes), 😀 9439 FC36 (GB18030's four), 销售中 CFFA CADB D6D0; the
    // title holds a comma, so it is quoted.
    const QByteArray expected = QByteArray("A,1,\"\xD6\xD0\xCE\xC4,\xB6\xBA\xBA\xC5\x94\x39\xFC\x36\",") + url1
        + QByteArray(",\xCF\xFA\xCA\xDB\xD6\xD0,n\r\nB,2,,") + url2 + QByteArray(",\xCF\xFA\xCA\xDB\xD6\xD0,n\r\n");
    QCOMPARE(file.readAll(), expected);
    file.close();

    // The save dialog's other choice: UTF-8 behind a byte-order mark, for Excel outside Chinese Windows.
    m_prompt->queue(QStringList{path, u"CSV (UTF-8, Excel) (*.csv)"_s});
    trigger(u"_SaveAs"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = u"A,1,\"中文,逗号😀\","_s + ItemUrl + u"1,销售中,n\r\nB,2,,"_s + ItemUrl + u"2,销售中,n\r\n"_s;
    // The same file is rewritten, starting with the UTF-8 byte-order mark EF BB BF and the same
    // CRLF rows.
    QCOMPARE(file.readAll(), "\xEF\xBB\xBF" + text.toUtf8());
}

void TestItemListWindow::testOpenPageOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("item page") << ItemUrl + u"1"_s << true;
    QTest::newRow("program path") << u"C:\\Windows\\System32\\calc.exe"_s << false;
    QTest::newRow("file address") << u"file:///etc/passwd"_s << false;
}

void TestItemListWindow::testOpenPageOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    const qint64 key = item(0, group(u"g"_s, 0), u"1"_s);
    // item() always builds a web address, so the address under test is written afterwards.
    SqlUtil::exec(m_ctx->store().db(), u"UPDATE TB_URL SET detail_url = ? WHERE Uniqid = ?"_s, {address, key});
    open(0);
    selectRows({0});
    trigger(u"_OpenPage"_s);
    // Only web addresses reach the opener. A program path or a file address opens nothing and
    // raises a warning prompt.
    QCOMPARE(m_opened.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(m_opened.first().toString(), address);
    else
        QCOMPARE(m_prompt->last().icon, Prompt::Icon::Warning);
}

void TestItemListWindow::testHeaderClicksFlipDirection()
{
    const qint64 g = group(u"g"_s, 0);
    item(0, g, u"1"_s, u"b"_s, QString(), u"x"_s);
    item(0, g, u"2"_s, u"C"_s, QString(), u"z"_s);
    item(0, g, u"3"_s, u"a"_s, QString(), u"y"_s);
    open(0);
    auto* header = child<QTreeView>(u"_RzListViewURL"_s)->header();
    auto column = [this](int c) {
        QStringList texts;
        for (const ListRow& row : m_window->listModel()->rows())
            texts.append(row.cells.at(c));
        return texts;
    };
    // sectionClicked is emitted directly. The first click sorts column 0 descending without letter
    // case: C, b, a.
    emit header->sectionClicked(0);
    QCOMPARE(column(0), (QStringList{u"C"_s, u"b"_s, u"a"_s}));
    // One direction flag for the window: the next click, on another column, sorts ascending.
    emit header->sectionClicked(2);
    QCOMPARE(column(2), (QStringList{u"x"_s, u"y"_s, u"z"_s}));
}

void TestItemListWindow::testMoveToGroup()
{
    const qint64 from = group(u"from"_s, 0);
    const qint64 to = group(u"to"_s, 0);
    group(u"other list"_s, 1);
    const qint64 a = item(0, from, u"1"_s);
    const qint64 b = item(0, from, u"2"_s);
    open(0);
    trigger(u"_MoveToGroup"_s);
    // Without a selection, the move only asks for rows to be chosen.
    QCOMPARE(m_prompt->last().text, u"请选择要移动到组的项"_s);

    selectRows({0, 1});
    m_prompt->clear();
    m_prompt->queue(true);
    QStringList offered;
    // The dialog offers only this list's groups, so "other list" from the target list is absent.
    // The lambda picks to and presses OK, and the queued yes then answers the confirmation that
    // follows.
    onNextDialog([&](QDialog* dialog) {
        auto* groups = dialog->findChild<QComboBox*>(u"_Groups"_s);
        for (int i = 0; i < groups->count(); ++i)
            offered.append(groups->itemText(i));
        groups->setCurrentIndex(groups->findText(u"to"_s));
        dialog->findChild<QPushButton*>(u"_OK"_s)->click();
    });
    trigger(u"_MoveToGroup"_s);
    QCOMPARE(offered, (QStringList{u"默认组"_s, u"from"_s, u"to"_s}));
    // The confirmation and the completion message both give the count of 2.
    QCOMPARE(m_prompt->texts(),
             (QStringList{u"确定要将所选的 2 项移动到组\"to\" 吗?"_s, u"完成移动到组,共移动 2 项，请确认."_s}));
    QCOMPARE(value(u"SELECT COUNT(*) FROM TB_URL WHERE uGroup = ? AND Uniqid IN (?, ?)"_s, {to, a, b}).toInt(), 2);
}

void TestItemListWindow::testAddByAddressRefusesLine()
{
    group(u"g"_s, 0);
    open(0);
    trigger(u"_SearchAdd"_s);
    // Search-add refuses to open until a group is checked.
    QCOMPARE(m_prompt->last().text, u"使用搜索添加宝贝链接地址(URL)前,请先选择组.(如果选择多组,将以第一个组为准)"_s);

    child<GroupFilterBox>(u"_GroupFilter"_s)->setChecked(u"g"_s, true);
    m_prompt->clear();
    // The shop address param is stored with spaces, and the dialog must show it trimmed.
    QVERIFY(m_ctx->store().params().SetParam(ParamNo::SourceShopAddress, u" https://shop1.taobao.com "_s));
    QString title;
    QString shop;
    QStringList types;
    onNextDialog([&](QDialog* dialog) {
        title = dialog->windowTitle();
        shop = dialog->findChild<QLineEdit*>(u"_ShopURL"_s)->text();
        auto* type = dialog->findChild<QComboBox*>(u"_ShopType"_s);
        for (int i = 0; i < type->count(); ++i)
            types.append(type->itemText(i));
        // Three lines with an empty one between them; the dialog's total counts all three.
        dialog->findChild<QPlainTextEdit*>(u"_URLList"_s)
            ->setPlainText(ItemUrl + u"1\n\n"_s + ItemUrl + u"2&spm=a1z10\n"_s);
        QCOMPARE(dialog->findChild<QLabel*>(u"_Total"_s)->text(), u"共 3 项"_s);
        dialog->findChild<QPushButton*>(u"_AddURL"_s)->click();
        dialog->findChild<QPushButton*>(u"_Cancel"_s)->click();
    });
    trigger(u"_SearchAdd"_s);
    QCOMPARE(title, u"搜索添加宝贝链接(URL)-g"_s);
    QCOMPARE(shop, u"https://shop1.taobao.com"_s);
    QCOMPARE(types, (QStringList{u"普通C店"_s, u"旧版C店"_s, u"天猫商城"_s, u"普通C店(新版旺铺)"_s}));
    // After the dialog, the other shop params exist, and the target shop type is 0.
    for (ParamNo nm :
         {ParamNo::SourceShopType, ParamNo::TargetShopAddress, ParamNo::TargetShopKeyword, ParamNo::TargetShopType})
        QVERIFY(m_ctx->store().params().ParamExists(nm));
    QCOMPARE(m_ctx->store().params().GetParam(ParamNo::TargetShopType), u"0"_s);
    QCOMPARE(m_prompt->entries().size(), 1);
    QVERIFY2(m_prompt->last().text.endsWith(u"\"\r\n\r\n第 3 行:"_s + ItemUrl + u"2&spm=a1z10\r\n\r\n"_s),
             qPrintable(m_prompt->last().text));
    QCOMPARE(value(u"SELECT COUNT(*) FROM TB_URL"_s).toInt(), 0);
}

void TestItemListWindow::testAddByAddressSkipsDuplicates()
{
    const qint64 g = group(u"g"_s, 1);
    item(0, group(u"s"_s, 0), u"5"_s); // in the other list only
    open(1);
    // Unchecks every group first, so g is the only checked group and receives the new items.
    child<GroupFilterBox>(u"_GroupFilter"_s)->setAllChecked(false);
    child<GroupFilterBox>(u"_GroupFilter"_s)->setChecked(u"g"_s, true);
    m_prompt->queue(true);
    onNextDialog([&](QDialog* dialog) {
        // Id 5 exists only in the source list, so it is added here. The capitalised address
        // repeats id 6 and is skipped.
        dialog->findChild<QPlainTextEdit*>(u"_URLList"_s)
            ->setPlainText(ItemUrl + u"5\n"_s + ItemUrl + u"6\n"_s + u"HTTP://ITEM.TAOBAO.COM/ITEM.HTM?ID=6"_s);
        dialog->findChild<QPushButton*>(u"_AddURL"_s)->click();
    });
    trigger(u"_SearchAdd"_s);
    // The confirmation is the only prompt, so the skipped duplicate raises no warning.
    QCOMPARE(m_prompt->texts(), QStringList{u"是否确认添加至下载源?"_s});
    waitForList();
    QCOMPARE(shownIds(), (QStringList{u"5"_s, u"6"_s}));
    QCOMPARE(value(u"SELECT COUNT(*) FROM TB_URL WHERE Tag = 1 AND uGroup = ?"_s, {g}).toInt(), 2);
    // The first address given for id 6 is the one stored, not the capitalised repeat.
    QCOMPARE(value(u"SELECT detail_url FROM TB_URL WHERE Tag = 1 AND num_iid = '6'"_s).toString(), ItemUrl + u"6"_s);
}

QTEST_MAIN(TestItemListWindow)
#include "tst_itemlistwindow.moc"
