#include "operations/WarehousePane.h"

#include "common/AppContext.h"
#include "common/ReportListModel.h"
#include "operations/InventoryColumns.h"
#include "operations/InventoryDownloadJob.h"
#include "operations/InventoryList.h"
#include "operations/ListNowJob.h"
#include "operations/PlannedListingJob.h"
#include "widgets/ListTools.h"
#include "widgets/NumberSpinBoxes.h"
#include "widgets/ReportListView.h"
#include "widgets/WidgetUtil.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
QToolButton* toolButton(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = named(new QToolButton(parent), name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}
} // namespace

WarehousePane::WarehousePane(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_inventoryModel(new ReportListModel(InventoryColumns::inventoryList(), {true, true}, this))
    , m_list(new InventoryList(ctx, *m_inventoryModel, this))
    , m_download(new InventoryDownloadJob(ctx, this))
    , m_planned(new PlannedListingJob(ctx, *m_inventoryModel, this))
    , m_listNow(new ListNowJob(ctx, *m_inventoryModel, this))
{
    setObjectName(u"_WarehousePane"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* download = new QHBoxLayout;
    auto* inventory = toolButton(u"下载仓库中宝贝列表"_s, u"_inventory"_s, this);
    download->addWidget(inventory);
    download->addWidget(new QLabel(u"下载条件：标题"_s, this));
    m_q = named(new QLineEdit(this), u"_q"_s);
    download->addWidget(m_q);
    download->addWidget(new QLabel(u"页:"_s, this));
    m_pageNo = named(new WholeSpinBox(this), u"_page_no"_s);
    m_pageNo->setRange(1, 101);
    m_pageNo->setValue(1);
    download->addWidget(m_pageNo);
    download->addWidget(new QLabel(u"条数:"_s, this));
    m_pageSize = named(new WholeSpinBox(this), u"_page_size"_s);
    m_pageSize->setRange(1, 200);
    m_pageSize->setValue(200);
    download->addWidget(m_pageSize);
    auto* listNow = toolButton(u"执行商品立刻上架"_s, u"_onsaleUpload"_s, this);
    download->addWidget(listNow);
    download->addStretch(1);
    download->addWidget(new QLabel(u"关键字:"_s, this));
    m_keyword = named(new QLineEdit(this), u"_InventoryKeyword"_s);
    download->addWidget(m_keyword);
    auto* searchButton = named(new QPushButton(u"搜索"_s, this), u"_SearchInventory"_s);
    download->addWidget(searchButton);
    layout->addLayout(download);

    auto* filters = new QHBoxLayout;
    m_joins = new QButtonGroup(this);
    const QList<std::pair<QString, QString>> joinOptions = {
        {u"_chkInventory00"_s, u"显示所有"_s},
        {u"_chkInventory01"_s, u"与自定义商品价格列表关联"_s},
        {u"_chkInventory02"_s, u"与自定义商品库存列表关联"_s},
        {u"_chkInventory03"_s, u"与配置源下载源关联"_s},
    };
    for (const auto& [name, caption] : joinOptions) {
        auto* radio = named(new QRadioButton(caption, this), name);
        radio->setChecked(m_joins->buttons().isEmpty());
        // The ids are those of InventoryList::Association.
        m_joins->addButton(radio, static_cast<int>(m_joins->buttons().size()));
        filters->addWidget(radio);
    }
    m_onlyOnSale = named(new QCheckBox(u"关联时,只含销售中宝贝"_s, this), u"_chkOnlyOnSales"_s);
    m_onlyOnSale->setChecked(true);
    m_onlyOnSale->setEnabled(false);
    filters->addWidget(m_onlyOnSale);
    filters->addStretch(1);
    layout->addLayout(filters);

    auto* plan = new QHBoxLayout;
    plan->addWidget(new QLabel(u"起始时间:"_s, this));
    m_plannedStart = named(new QDateTimeEdit(this), u"_NowDatetime"_s);
    m_plannedStart->setDisplayFormat(u"yyyy-MM-dd HH:mm"_s);
    plan->addWidget(m_plannedStart);
    m_plannedEnd = named(new QTimeEdit(this), u"_EndTime"_s);
    m_plannedEnd->setDisplayFormat(u"HH:mm"_s);
    plan->addWidget(m_plannedEnd);
    plan->addWidget(new QLabel(u"间隔:"_s, this));
    m_interval = named(new WholeSpinBox(this), u"_Int"_s);
    m_interval->setRange(1, 59);
    m_interval->setValue(5);
    plan->addWidget(m_interval);
    plan->addWidget(new QLabel(u"分钟"_s, this));
    auto* define = toolButton(u"定义计划上架时间"_s, u"RzToolButton3"_s, this);
    plan->addWidget(define);
    auto* planned = toolButton(u"执行商品计划上架"_s, u"_planupload"_s, this);
    plan->addWidget(planned);
    auto* refreshButton = toolButton(u"刷新"_s, u"RzToolButton2"_s, this);
    plan->addWidget(refreshButton);
    plan->addStretch(1);
    layout->addLayout(plan);

    m_shopControls = {inventory, m_q, m_pageNo, m_pageSize, listNow, planned};
    setShopActionsEnabled(false);

    m_view = new ReportListView(m_inventoryModel, u"_RzListView_Inventory"_s, this);
    layout->addWidget(m_view, 1);
    m_count = named(new QLabel(InventoryList::countText(0), this), u"_PanelInventory"_s);
    layout->addWidget(m_count);
    buildListMenu();

    const auto search = [this] { refresh(keyword()); };
    connect(searchButton, &QPushButton::clicked, this, search);
    connect(m_keyword, &QLineEdit::returnPressed, this, search);
    connect(refreshButton, &QToolButton::clicked, this, search);
    onChosen(m_joins, this, [this](int) { associationClicked(); });
    connect(m_onlyOnSale, &QCheckBox::toggled, this, search);
    connect(m_list, &InventoryList::loaded, this,
            [this] { m_count->setText(InventoryList::countText(m_inventoryModel->rowCount())); });

    connect(inventory, &QToolButton::clicked, this, [this] {
        if (refusesTypedNumbers())
            return;
        m_download->inventoryClick(m_q->text(), m_pageNo->value(), m_pageSize->value());
    });
    connect(m_download, &TopJob::completed, this, [this] { refresh(QString()); });
    connect(define, &QToolButton::clicked, this, edit([this] { RzToolButton3Click(); }));
    connect(planned, &QToolButton::clicked, this, [this] { m_planned->planuploadClick(); });
    connect(listNow, &QToolButton::clicked, this, [this] { m_listNow->onsaleUploadClick(); });
    connect(m_listNow, &TopJob::completed, this, [this] { refresh(QString()); });
}

WarehousePane::~WarehousePane() = default;

void WarehousePane::buildListMenu()
{
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto add = [this](const QString& caption, const QString& name) {
        auto* action = named(new QAction(caption, this), name);
        m_view->addAction(action);
        return action;
    };
    ReportListModel* model = m_inventoryModel;
    ReportListView* view = m_view;
    connect(add(u"全选"_s, u"_InventorySelectAll"_s), &QAction::triggered, view, &QTreeView::selectAll);
    connect(add(u"勾选所有"_s, u"_InventoryCheckAll"_s), &QAction::triggered, model,
            [model] { model->setChecked({}, true); });
    connect(add(u"取消所有勾选"_s, u"_InventoryUncheckAll"_s), &QAction::triggered, model,
            [model] { model->setChecked({}, false); });
    connect(add(u"选中-勾选"_s, u"_InventoryCheck"_s), &QAction::triggered, this, [view, model] {
        if (const QList<int> rows = view->selectedRowNumbers(); !rows.isEmpty())
            model->setChecked(rows, true);
    });
    connect(add(u"选中-取消勾选"_s, u"_InventoryUncheck"_s), &QAction::triggered, this, [view, model] {
        if (const QList<int> rows = view->selectedRowNumbers(); !rows.isEmpty())
            model->setChecked(rows, false);
    });
    connect(add(u"删除选中项"_s, u"_InventoryDelete"_s), &QAction::triggered, this, edit([this] { DeleteClick(); }));
    connect(add(u"选中清除上架计划时间"_s, u"_InventoryClearPlanned"_s), &QAction::triggered, this,
            edit([this] { ClearPlannedClick(); }));

    using namespace InventoryRow;
    ListTools::Config tools;
    // Each copy item copies the column its caption names.
    tools.copies = {{u"复制宝贝名称"_s, Title},      {u"复制商家编码"_s, OuterId}, {u"复制上架时间"_s, ListTime},
                    {u"复制下架时间"_s, DelistTime}, {u"剩余时间"_s, Remaining},   {u"有效天数"_s, ValidThru},
                    {u"复制数量"_s, Quantity},       {u"复制价格"_s, Price},       {u"复制商品数字ID"_s, NumIid},
                    {u"复制卖家昵称"_s, Nick}};
    tools.saveAs = ListExport::SaveAs{u"sExport"_s, u"完成选中项另存为,请确认"_s};
    tools.numIidColumn = NumIid;
    m_view->addActions((new ListTools(m_ctx, m_view, tools, this))->actions());
}

void WarehousePane::prepareFirstShow(const QDate& today)
{
    m_plannedStart->setDateTime(QDateTime(today, QTime(8, 0, 0)));
    m_plannedEnd->setTime(QTime(22, 0));
}

void WarehousePane::setShopActionsEnabled(bool enabled)
{
    for (QWidget* control : std::as_const(m_shopControls))
        control->setEnabled(enabled);
}

std::function<void()> WarehousePane::edit(std::function<void()> command)
{
    // Not while a job works on the target side or a list of it loads: the rows would change under them.
    return m_ctx.coordinator().guarded(WorkCoordinator::listEdit(WorkCoordinator::Lane::Target, this),
                                       std::move(command));
}

void WarehousePane::pageShown()
{
    refresh(keyword());
}

void WarehousePane::cancelJobs()
{
    m_download->cancel();
    m_planned->cancel();
    m_listNow->cancel();
}

QString WarehousePane::keyword() const
{
    return m_keyword->text().trimmed();
}

void WarehousePane::refresh(const QString& keyword)
{
    InventoryList::Options options;
    options.association = InventoryList::Association(m_joins->checkedId());
    options.onlyOnSale = m_onlyOnSale->isChecked();
    options.keyword = keyword;
    options.account = m_ctx.app().UserNick;
    m_list->GetData_TB_Object_inventory(options);
}

void WarehousePane::associationClicked()
{
    // Only the source item list has entries off sale to leave out.
    m_onlyOnSale->setEnabled(m_joins->checkedId() == int(InventoryList::Association::SourceList));
    refresh(keyword());
}

bool WarehousePane::refusesTypedNumbers()
{
    const QString refusal = NumberBoxes::refusalWithin(this);
    if (refusal.isEmpty())
        return false;
    m_ctx.prompt().warning(refusal);
    return true;
}

void WarehousePane::RzToolButton3Click()
{
    if (refusesTypedNumbers())
        return;
    m_list->definePlannedTimes(m_plannedStart->dateTime(), m_interval->value(), m_plannedEnd->time());
}

void WarehousePane::DeleteClick()
{
    switch (m_list->deleteSelected(m_view->selectedRowNumbers())) {
    case RowDeletion::Outcome::NothingSelected:
        m_view->setFocus();
        break;
    case RowDeletion::Outcome::Kept:
        break;
    case RowDeletion::Outcome::Deleted:
        m_count->setText(InventoryList::countText(m_inventoryModel->rowCount()));
        refresh(keyword());
        break;
    }
}

void WarehousePane::ClearPlannedClick()
{
    m_list->clearPlannedTimes(m_view->selectedRowNumbers());
}
