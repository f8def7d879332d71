/*
 * Builds the target side of the main window: a two-row toolbar, the target list with its
 * right-click menu and options, and the formula page, and connects them to the comparison
 * selectors, the list load and two download jobs. Most user actions end in GetData_TB_Object,
 * which reads every control into Comparison::Options and starts the list load. The finished load
 * fills the model through listLoaded. Edits that change what the list compares by or stores go
 * through the coordinator, which may refuse them while a job or load works on the target lane.
 * Shop commands start disabled and follow the login through setShopActionsEnabled.
 */
#include "target/TargetPane.h"

#include "common/AppContext.h"
#include "common/Prompt.h"
#include "common/ReportListModel.h"
#include "source/AssociationValue.h"
#include "store/RowDeletion.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"
#include "target/ComparisonSelectors.h"
#include "target/FormulaEditor.h"
#include "target/FormulaPage.h"
#include "target/TargetArea.h"
#include "target/TargetDownloadJobs.h"
#include "target/TargetListCommands.h"
#include "target/TargetListLoad.h"
#include "target/TargetRow.h"
#include "widgets/ListTools.h"
#include "widgets/NumberSpinBoxes.h"
#include "widgets/ReportListView.h"
#include "widgets/WidgetUtil.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
// Tooltip shared by the stock update caption and its combo box.
const QString StockModeHint
    = u"全量:是指源库存数量直接覆盖更新目标库存数量\r增量:是指源库存数量累加到目标库存数量并更新(如果减少库存,源库存数据填负数即可)"_s;
// Tooltip shared by the association value caption and its combo box.
const QString AssociationHint = u"唯一值是作为同步的唯一识别标志,如源与目标不一致,将不能同步到数据."_s;
using Lane = WorkCoordinator::Lane;

// Sets both the Button and Base roles, so the colour shows whichever role the style uses to paint
// the combo box.
void tint(QComboBox* box, const QColor& colour)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Button, colour);
    pal.setColor(QPalette::Base, colour);
    box->setPalette(pal);
}
} // namespace

// Members are initialised in the header's declaration order, and m_downloadByCode takes
// *m_selectors, so m_selectors must stay declared before it. m_formula gets no QObject parent,
// which is why the destructor deletes it.
TargetPane::TargetPane(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_selectors(new ComparisonSelectors(ctx, this))
    , m_formula(new FormulaEditor(ctx))
    , m_load(new TargetListLoad(ctx, this))
    , m_downloadByCode(new TargetDownloadByCodeJob(ctx, *m_selectors, this))
    , m_downloadByList(new TargetDownloadByListJob(ctx, this))
{
    setObjectName(u"_TargetPane"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = buildToolbar();
    layout->addWidget(m_toolbar);
    m_area = new TargetArea(this);
    layout->addWidget(m_area, 1);

    // These four actions form the main window's menu entries, in this order. Only the two shop
    // commands among them join m_shopActions, so they follow the login state.
    QAction* downloadByCode = newAction(u"使用源店铺配置下载目标店铺宝贝列表(&I)"_s, u"NDownload"_s);
    QAction* config = newAction(u"配置目标店铺下载源"_s, u"NConfigTarget"_s);
    QAction* downloadByList = newAction(u"使用目标店铺配置下载目标店铺宝贝列表"_s, u"NDownloadTarget"_s);
    QAction* upload = newAction(u"上传最新库存数量到目标店铺(&U)"_s, u"NUpload"_s);
    m_menuActions = {downloadByCode, config, downloadByList, upload};
    m_shopActions << downloadByCode << upload;
    connect(upload, &QAction::triggered, this, &TargetPane::uploadRequested);
    // The emit runs inside the coordinator's guard, the same one the toolbar's config action uses,
    // so both entries are refused alike.
    connect(config, &QAction::triggered, this,
            m_ctx.coordinator().guarded(WorkCoordinator::window(Lane::ItemList),
                                        [this] { emit configListRequested(ListTag::Target); }));
    connect(downloadByCode, &QAction::triggered, this, [this] { m_downloadByCode->Download_InitData(); });
    connect(downloadByList, &QAction::triggered, this, [this] { m_downloadByList->DownloadByList(); });

    // All three read m_area, so they must run after the TargetArea above is created.
    buildListMenu();
    wireOptions();
    wireFormula();

    connect(m_selectors, &ComparisonSelectors::associationChanged, this, &TargetPane::showAssociation);
    connect(m_selectors, &ComparisonSelectors::associationChanged, this, &TargetPane::associationChanged);
    connect(m_selectors, &ComparisonSelectors::stockModeChanged, this, &TargetPane::showStockMode);
    connect(&m_ctx.targetBusy(), &BusyPanel::cancelRequested, this, &TargetPane::BusyCancelClick);

    connect(m_load, &TargetListLoad::finished, this, &TargetPane::listLoaded);
    // Both download jobs empty the target list when they start and reload it with no keyword when
    // they complete, whatever the keyword box holds.
    for (TopJob* job : std::initializer_list<TopJob*>{m_downloadByCode, m_downloadByList}) {
        connect(job, &TopJob::started, m_area->targetModel(), &ReportListModel::clear);
        connect(job, &TopJob::completed, this, [this] { GetData_TB_Object(QString()); });
    }
    // Nothing is enabled before a login; m_updatePrice also stays off until setPriceUpdateEnabled
    // turns it on.
    setShopActionsEnabled(false);
}

// Only m_formula needs deleting; every other object made here has the pane or one of its widgets
// as its QObject parent.
TargetPane::~TargetPane()
{
    delete m_formula;
}

// The action is parented to the pane, so it lives as long as the pane does.
QAction* TargetPane::newAction(const QString& caption, const QString& name)
{
    return named(new QAction(caption, this), name);
}

QWidget* TargetPane::buildToolbar()
{
    auto* panel = named(new QWidget(this), u"_TargetToolbar"_s);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    m_firstRow = named(new QToolBar(u"目标店铺"_s, panel), u"_TargetToolbar1"_s);
    m_firstRow->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_firstRow->setMovable(false);
    // This separator is the first action of the row, so insertLeadingWidget places the account bar
    // in front of it.
    m_firstRow->addSeparator();
    QAction* config = newAction(u"配置目标下载源(我的店铺)"_s, u"_ConfigTarget"_s);
    connect(config, &QAction::triggered, this,
            m_ctx.coordinator().guarded(WorkCoordinator::window(Lane::ItemList),
                                        [this] { emit configListRequested(ListTag::Target); }));
    m_firstRow->addAction(config);
    QAction* download = newAction(u"下载目标店铺宝贝数据"_s, u"_DownloadTarget"_s);
    connect(download, &QAction::triggered, this, [this] { m_downloadByList->DownloadByList(); });
    m_firstRow->addAction(download);
    m_upload = newAction(u"上传最新库存到目标店铺"_s, u"_Upload"_s);
    connect(m_upload, &QAction::triggered, this, &TargetPane::uploadRequested);
    m_firstRow->addAction(m_upload);
    // The toolbar's upload is a second action next to the menu entry; both are in m_shopActions,
    // and isUploadEnabled reads this one.
    m_shopActions << m_upload;
    QAction* refresh = newAction(u"刷新"_s, u"_RefeshObject"_s);
    connect(refresh, &QAction::triggered, this, &TargetPane::RefreshClick);
    m_firstRow->addAction(refresh);

    m_otherFunctions = newAction(u"其他功能"_s, u"_OtherFunctions"_s);
    auto* otherMenu = named(new QMenu(this), u"_OtherFunctionsMenu"_s);
    QAction* delisting = newAction(u"执行商品下架         "_s, u"_delisting"_s);
    QAction* listing = newAction(u"执行商品上架"_s, u"_listing"_s);
    QAction* userGrade = newAction(u"获取短授权"_s, u"_UserGrade"_s);
    m_updatePrice = newAction(u"上传更新商品价格"_s, u"_updateprice"_s);
    otherMenu->addActions({delisting, listing, userGrade, m_updatePrice});
    connect(delisting, &QAction::triggered, this, &TargetPane::delistingRequested);
    connect(listing, &QAction::triggered, this, &TargetPane::listingRequested);
    connect(m_updatePrice, &QAction::triggered, this, &TargetPane::priceUpdateRequested);
    // m_updatePrice is left out of m_shopActions: enabling the shop actions does not enable it,
    // and only setPriceUpdateEnabled does.
    m_shopActions << delisting << listing << userGrade;
    m_updatePrice->setEnabled(false);
    connect(userGrade, &QAction::triggered, this, &TargetPane::shortAuthorizationRequested);
    m_otherFunctions->setMenu(otherMenu);
    m_firstRow->addAction(m_otherFunctions);
    // InstantPopup opens the menu on a plain click instead of needing the arrow. The cast check
    // covers a toolbar widget that is not a QToolButton.
    if (auto* button = qobject_cast<QToolButton*>(m_firstRow->widgetForAction(m_otherFunctions)))
        button->setPopupMode(QToolButton::InstantPopup);
    rows->addWidget(m_firstRow);

    auto* second = named(new QWidget(panel), u"_TargetToolbar2"_s);
    auto* row = new QHBoxLayout(second);
    row->setContentsMargins(6, 2, 6, 2);
    // A selector with its label; both show the hint.
    const auto addSelector
        = [&](const QString& label, const QString& name, const QStringList& items, const QString& hint) {
              auto* caption = named(new QLabel(label, second), name + u"Label"_s);
              caption->setToolTip(hint);
              row->addWidget(caption);
              auto* box = named(new QComboBox(second), name);
              box->addItems(items);
              box->setToolTip(hint);
              row->addWidget(box);
              return box;
          };
    // Combo indexes follow the caption lists, so the index the user picks is the one handed to
    // requestAssociation or requestStockMode.
    m_uniqid = addSelector(u"关联值:"_s, u"_Uniqid"_s, AssociationValue::captions(), AssociationHint);
    m_upgradeStock = addSelector(u"库存更新:"_s, u"_UpgradeStock"_s, StockUpdateMode::captions(), StockModeHint);
    row->addStretch(1);
    rows->addWidget(second);

    // QComboBox::activated fires only for a user's choice, not for setCurrentIndex. So
    // showAssociation and showStockMode can set the combos without starting another request.
    connect(m_uniqid, &QComboBox::activated, this, [this](int index) {
        selectorChosen(
            m_uniqid, [this, index] { return m_selectors->requestAssociation(index); },
            [this] { return m_selectors->association(); });
    });
    connect(m_upgradeStock, &QComboBox::activated, this, [this](int index) {
        selectorChosen(
            m_upgradeStock, [this, index] { return m_selectors->requestStockMode(index); },
            [this] { return m_selectors->stockMode(); });
    });
    return panel;
}

void TargetPane::buildListMenu()
{
    ReportListView* view = m_area->targetView();
    ReportListModel* model = m_area->targetModel();
    // With ActionsContextMenu, every action added to the view below becomes its right-click menu,
    // in the order added.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto add = [this](QWidget* to, const QString& caption, const QString& name) {
        QAction* action = newAction(caption, name);
        to->addAction(action);
        return action;
    };
    connect(add(view, u"全选"_s, u"_ObjectSelectAll"_s), &QAction::triggered, view, &QTreeView::selectAll);
    connect(add(view, u"勾选所有"_s, u"_ObjectCheckAll"_s), &QAction::triggered, model,
            [model] { model->setChecked({}, true); });
    connect(add(view, u"所有不勾选"_s, u"_ObjectUncheckAll"_s), &QAction::triggered, model,
            [model] { model->setChecked({}, false); });
    // Nothing is called when no row is selected, because an empty list is what the check-all and
    // uncheck-all actions pass.
    connect(add(view, u"选中-勾选"_s, u"_ObjectCheck"_s), &QAction::triggered, this, [view, model] {
        if (const QList<int> rows = view->selectedRowNumbers(); !rows.isEmpty())
            model->setChecked(rows, true);
    });
    connect(add(view, u"选中-取消勾选"_s, u"_ObjectUncheck"_s), &QAction::triggered, this, [view, model] {
        if (const QList<int> rows = view->selectedRowNumbers(); !rows.isEmpty())
            model->setChecked(rows, false);
    });
    // Deletion uses the same list-edit guard as the selectors, so it cannot run while the target
    // list is busy.
    connect(add(view, u"删除选中项"_s, u"_ObjectDelete"_s), &QAction::triggered, this,
            m_ctx.coordinator().guarded(WorkCoordinator::listEdit(Lane::Target, this), [this] { DeleteRowsClick(); }));

    using namespace TargetRow;
    ListTools::Config listTools;
    // Each entry pairs a copy menu caption with the TargetRow cell whose text it copies.
    listTools.copies
        = {{u"复制宝贝名称"_s, Title},    {u"复制主商家编码"_s, OuterId}, {u"复制颜色"_s, Color},
           {u"复制SKU(尺码)"_s, Sku},     {u"复制数量"_s, Quantity},      {u"复制源数量"_s, SourceQuantity},
           {u"复制价格"_s, Price},        {u"复制源价格"_s, SourcePrice}, {u"复制SKU商家编码"_s, OuterIdSku},
           {u"复制商品数字ID"_s, NumIid}, {u"复制SKUID"_s, SkuId},        {u"复制货号"_s, Oldcode}};
    listTools.saveAs = ListExport::SaveAs{u"tExport"_s, u"完成选中项另存为,请确认."_s};
    listTools.numIidColumn = NumIid;
    listTools.copyAddresses = true;
    listTools.addressesInCopyMenu = true;
    // The ListTools helper is parented to the pane. Its copy menu, save-as and open-page actions
    // are added at separate places to fix the menu's order.
    const auto* listItems = new ListTools(m_ctx, view, listTools, this);
    view->addAction(listItems->copyMenu());

    QAction* tools = newAction(u"简易统计工具"_s, u"_ObjectTools"_s);
    auto* toolsMenu = named(new QMenu(this), u"_ObjectToolsMenu"_s);
    connect(add(toolsMenu, u"源与目标宝贝检查统计工具"_s, u"_ObjectToolTotal"_s), &QAction::triggered, this,
            &TargetPane::totalToolRequested);
    connect(add(toolsMenu, u"关联值自动检查工具"_s, u"_ObjectToolUnique"_s), &QAction::triggered, this,
            &TargetPane::uniqueToolRequested);
    tools->setMenu(toolsMenu);
    view->addAction(tools);
    view->addAction(listItems->saveAs());

    QAction* advanced = newAction(u"高级功能"_s, u"_ObjectAdvanced"_s);
    auto* advancedMenu = named(new QMenu(this), u"_ObjectAdvancedMenu"_s);
    // Clearing the account's data goes through the same list-edit guard as row deletion.
    connect(
        add(advancedMenu, u"清空目标店铺当前用户所有已下载的数据"_s, u"_ObjectClearAll"_s), &QAction::triggered, this,
        m_ctx.coordinator().guarded(WorkCoordinator::listEdit(Lane::Target, this), [this] { ClearAccountClick(); }));
    connect(add(advancedMenu, u"查看目标店铺当前用户所有已下载的数据"_s, u"_ObjectBrowse"_s), &QAction::triggered, this,
            m_ctx.coordinator().guarded(WorkCoordinator::window(), [this] { emit downloadedDataRequested(); }));
    advanced->setMenu(advancedMenu);
    view->addAction(advanced);
    view->addAction(listItems->openPage());
}

void TargetPane::wireOptions()
{
    // The keyword is read when the search runs, so each trigger uses the box's current text.
    const auto search = [this] { GetData_TB_Object(keyword()); };
    connect(m_area->searchButton(), &QPushButton::clicked, this, search);
    connect(m_area->keywordEdit(), &QLineEdit::returnPressed, this, search);
    onChosen(m_area->modeGroup(), this, [this](int) { ModeClick(); });
    connect(m_area->priceDifferencesOption(), &QCheckBox::toggled, this, search);
    connect(m_area->noShowOnlyOption(), &QCheckBox::toggled, this, &TargetPane::NoShowOnlyClick);
    // The choice is stored at once, without reloading the list. EnsureParam creates the parameter
    // with "0" before the value is written.
    connect(m_area->batchUploadOption(), &QCheckBox::toggled, this, [this](bool on) {
        StoreGuard::run(m_ctx.prompt(), [&] {
            const Params& params = m_ctx.store().params();
            params.EnsureParam(ParamNo::BatchStockUpload, u"0"_s, u"按宝贝批量上传库存"_s);
            params.storeParam(ParamNo::BatchStockUpload, on ? u"1"_s : u"0"_s);
        });
    });
    // Toggling this option only tells the list download job; the shown list is not reloaded.
    connect(m_area->noOuterIdOption(), &QCheckBox::toggled, m_downloadByList, &TargetDownloadByListJob::setNoOuterId);
    connect(m_area, &QTabWidget::currentChanged, this, &TargetPane::PageChange);
}

void TargetPane::wireFormula()
{
    FormulaPage* page = m_area->formulaPage();
    // Each edit marks the formula as changed and retitles the formula tab from the page's current
    // quantity and price.
    connect(page, &FormulaPage::edited, this, [this, page] {
        m_formula->changed();
        m_area->setTabText(TargetArea::FormulaPage, FormulaEditor::caption(page->quantity(), page->price()));
    });
    connect(page, &FormulaPage::saveClicked, this, [this, page] {
        // A number typed that a box could not read is said, never replaced by the box's last value.
        const QString refusal = NumberBoxes::refusalWithin(page);
        if (!refusal.isEmpty()) {
            m_ctx.prompt().warning(refusal);
            return;
        }
        // The formula is saved only after no box reports an unreadable number.
        m_formula->save(page->quantity(), page->price());
    });
}

// Example: the association is at index 0 and the user picks 2 while a download runs. runOrRefuse
// refuses, so committed stays false and the combo goes back to committedIndex(), which is still 0.
// committedIndex is only called after the attempt, so it reports what the selectors actually hold.
void TargetPane::selectorChosen(QComboBox* selector, const std::function<bool()>& request,
                                const std::function<int()>& committedIndex)
{
    // What the list compares by, and how the upload sends, do not change under a job or a load of the list.
    bool committed = false;
    m_ctx.coordinator().runOrRefuse(WorkCoordinator::listEdit(Lane::Target, this), [&] { committed = request(); });
    // A committed change refreshes the list; a refused one puts the selector back.
    if (committed)
        GetData_TB_Object(keyword());
    else
        selector->setCurrentIndex(committedIndex());
}

void TargetPane::insertLeadingWidget(QWidget* widget)
{
    // The first action is the separator added in buildToolbar. If the row had no actions, value(0)
    // gives a null action and the widget is appended instead.
    m_firstRow->insertWidget(m_firstRow->actions().value(0), widget);
}

void TargetPane::showAssociation(int index)
{
    // setCurrentIndex does not emit activated, so showing a committed value never asks for it
    // again.
    m_uniqid->setCurrentIndex(index);
    tint(m_uniqid, AssociationValue::selectorTint(index));
}

void TargetPane::showStockMode(int index)
{
    m_upgradeStock->setCurrentIndex(index);
    // The stock mode uses the same tint scale as the association value. The colour is also passed
    // to the area for the options that depend on the mode.
    const QColor colour = AssociationValue::selectorTint(index);
    tint(m_upgradeStock, colour);
    m_area->ShowHideObjectOption(index, colour);
}

void TargetPane::setShopActionsEnabled(bool enabled)
{
    for (QAction* action : std::as_const(m_shopActions))
        action->setEnabled(enabled);
    // Turning the shop actions off also turns off the price update, while turning them on leaves
    // it for setPriceUpdateEnabled.
    if (!enabled)
        m_updatePrice->setEnabled(false);
}

void TargetPane::setPriceUpdateEnabled(bool enabled)
{
    m_updatePrice->setEnabled(enabled);
}

void TargetPane::setControlsEnabled(bool enabled)
{
    m_toolbar->setEnabled(enabled);
    m_area->setEnabled(enabled);
}

bool TargetPane::isUploadEnabled() const
{
    // m_upload is in m_shopActions, so this mirrors the last setShopActionsEnabled call.
    return m_upload->isEnabled();
}

void TargetPane::prepareFirstShow()
{
    {
        // Showing the stored option neither stores it again nor loads the list.
        const QSignalBlocker restoring(m_area->noShowOnlyOption());
        m_area->noShowOnlyOption()->setChecked(m_ctx.store().hideNonUniqueValue() == 1);
        const QSignalBlocker restoringBatch(m_area->batchUploadOption());
        // Any stored value other than "1", empty included, leaves the option unchecked.
        m_area->batchUploadOption()->setChecked(m_ctx.store().params().GetParam(ParamNo::BatchStockUpload).trimmed()
                                                == u"1"_s);
    }
    m_area->setCurrentIndex(TargetArea::TargetListPage);
    // Loading the selectors emits their change signals, which reach showAssociation, showStockMode
    // and associationChanged.
    m_selectors->load();
    showSavedFormula();
}

void TargetPane::showSavedFormula()
{
    m_area->formulaPage()->showFormulas(m_formula->GetFormula());
    m_formula->shown();
}

QString TargetPane::keyword() const
{
    return m_area->keywordEdit()->text().trimmed();
}

Comparison::Options TargetPane::comparisonOptions(const QString& keyword) const
{
    Comparison::Options options;
    options.association = m_selectors->association();
    options.incremental = m_selectors->stockMode() == StockUpdateMode::Incremental;
    // The mode buttons' ids are ViewMode values; showStockDifferences relies on the same mapping
    // when it looks up its button.
    options.mode = Comparison::ViewMode(m_area->modeGroup()->checkedId());
    options.priceDifferencesOnly = m_area->priceDifferencesOption()->isChecked();
    options.uniqueOnly = m_area->noShowOnlyOption()->isChecked();
    options.ignoreCheck = m_area->ignoreCheckOption()->isChecked();
    options.noOuterId = m_area->noOuterIdOption()->isChecked();
    // The account is read from the application context at call time, so a load follows the current
    // login.
    options.account = m_ctx.app().UserNick;
    options.keyword = keyword;
    options.quantity = m_area->formulaPage()->quantity();
    options.price = m_area->formulaPage()->price();
    return options;
}

void TargetPane::GetData_TB_Object(const QString& keyword)
{
    // The result arrives later through TargetListLoad::finished, which calls listLoaded.
    m_load->start(comparisonOptions(keyword));
}

void TargetPane::showStockDifferences()
{
    if (QAbstractButton* button = m_area->modeGroup()->button(int(Comparison::ViewMode::StockDifferences))) {
        // One load, whether or not the mode was chosen already.
        const QSignalBlocker choosing(m_area->modeGroup());
        button->setChecked(true);
    }
    // If no such button exists, ModeClick still reloads, using whichever mode is checked.
    ModeClick();
}

void TargetPane::listLoaded(const QList<ListRow>& rows)
{
    // In incremental mode a row is red because it is checked: unchecking it by hand takes the red away too.
    m_area->targetModel()->setRedFollowsCheck(m_load->options().incremental);
    // showTotals reads its rows back from the model, so it must run after setRows.
    m_area->targetModel()->setRows(rows);
    showTotals();
    m_area->updateLabel()->setText(u"目标店铺更新时间:"_s + m_ctx.store().params().GetParam(ParamNo::TargetUpdateTime));
}

void TargetPane::showTotals()
{
    const QList<ListRow>& rows = m_area->targetModel()->rows();
    // The totals follow the options the finished load ran with, not the controls as they are now.
    // Example: after switching away from All while a load runs, that load still shows full totals.
    m_area->totalsLabel()->setText(m_load->options().mode == Comparison::ViewMode::All
                                       ? Comparison::totalsText(rows)
                                       : Comparison::shownText(rows.size()));
}

void TargetPane::BusyCancelClick()
{
    // A request on its way is not aborted: its answer is still processed, and the job sends nothing more.
    m_downloadByCode->cancel();
    m_downloadByList->cancel();
    emit cancelRequested();
    m_ctx.targetBusy().hide();
    // The reload uses an empty keyword, whatever the keyword box holds.
    GetData_TB_Object(QString());
}

void TargetPane::RefreshClick()
{
    // Like a cancel, a refresh ignores the keyword box.
    GetData_TB_Object(QString());
}

void TargetPane::ModeClick()
{
    using Comparison::ViewMode;
    const auto mode = ViewMode(m_area->modeGroup()->checkedId());
    // The price-difference filter only applies in the custom price list mode.
    m_area->priceDifferencesOption()->setEnabled(mode == ViewMode::PriceList);
    // The custom lists bring their own values: the formula page is closed to them.
    m_area->setTabEnabled(TargetArea::FormulaPage, mode != ViewMode::PriceList && mode != ViewMode::StockList);
    GetData_TB_Object(keyword());
}

void TargetPane::NoShowOnlyClick(bool checked)
{
    // The option is stored first; ModeClick then reloads the list with it applied.
    StoreGuard::run(m_ctx.prompt(),
                    [&] { m_ctx.store().params().storeParam(ParamNo::HideNonUnique, checked ? u"1"_s : u"0"_s); });
    ModeClick();
}

void TargetPane::PageChange(int page)
{
    // Unsaved formula edits are settled first.
    const FormulaPage* formula = m_area->formulaPage();
    // A reload follows a save or a restore, because the comparison reads the quantity and price
    // from the formula page.
    switch (m_formula->leaving(formula->quantity(), formula->price())) {
    case FormulaEditor::Leaving::Continue:
        break;
    case FormulaEditor::Leaving::SavedContinue:
        GetData_TB_Object(keyword());
        break;
    case FormulaEditor::Leaving::Restore:
        showSavedFormula();
        GetData_TB_Object(keyword());
        return;
    }
    // The toolbar's other-functions menu works only on the target list tab.
    m_otherFunctions->setEnabled(page == TargetArea::TargetListPage);
}

void TargetPane::DeleteRowsClick()
{
    ReportListView* view = m_area->targetView();
    ReportListModel* model = m_area->targetModel();
    using RowDeletion::Outcome;
    // The title and account cells are passed along with the selected rows. Afterwards the view
    // gets focus back if nothing was selected.
    switch (RowDeletion::deleteAsked(m_ctx.prompt(), m_ctx.store().db(), RowDeletion::Table::Target,
                                     {TargetRow::Title, TargetRow::Account}, *model, view->selectedRowNumbers())) {
    case Outcome::NothingSelected:
        view->setFocus();
        break;
    case Outcome::Kept:
        break;
    case Outcome::Deleted:
        // After a deletion the label shows the remaining row count, even in the All mode that
        // normally shows totals.
        m_area->totalsLabel()->setText(Comparison::shownText(model->rowCount()));
        break;
    }
}

void TargetPane::ClearAccountClick()
{
    // The list and label are reset only when clearAccount reports that the clearing was done.
    if (!TargetListCommands::clearAccount(m_ctx.prompt(), m_ctx.store().db(), m_ctx.app().UserNick))
        return;
    m_area->targetModel()->clear();
    m_area->totalsLabel()->setText(Comparison::shownText(0));
}
