#include "operations/WarehousePane.h"

#include "common/ReportListModel.h"
#include "operations/InventoryColumns.h"
#include "widgets/ReportListView.h"
#include "widgets/WidgetUtil.h"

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

WarehousePane::WarehousePane(QWidget* parent)
    : QWidget(parent)
    , m_inventoryModel(new ReportListModel(InventoryColumns::inventoryList(), {true, true}, this))
{
    setObjectName(u"_WarehousePane"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* download = new QHBoxLayout;
    auto* inventory = toolButton(u"下载仓库中宝贝列表"_s, u"_inventory"_s, this);
    download->addWidget(inventory);
    download->addWidget(new QLabel(u"下载条件：标题"_s, this));
    auto* q = named(new QLineEdit(this), u"_q"_s);
    download->addWidget(q);
    download->addWidget(new QLabel(u"页:"_s, this));
    auto* pageNo = named(new QSpinBox(this), u"_page_no"_s);
    pageNo->setRange(1, 101);
    pageNo->setValue(1);
    download->addWidget(pageNo);
    download->addWidget(new QLabel(u"条数:"_s, this));
    auto* pageSize = named(new QSpinBox(this), u"_page_size"_s);
    pageSize->setRange(1, 200);
    pageSize->setValue(200);
    download->addWidget(pageSize);
    auto* listNow = toolButton(u"执行商品立刻上架"_s, u"_onsaleUpload"_s, this);
    download->addWidget(listNow);
    download->addStretch(1);
    download->addWidget(new QLabel(u"关键字:"_s, this));
    download->addWidget(named(new QLineEdit(this), u"_InventoryKeyword"_s));
    download->addWidget(named(new QPushButton(u"搜索"_s, this), u"_SearchInventory"_s));
    layout->addLayout(download);

    auto* filters = new QHBoxLayout;
    auto* joins = new QButtonGroup(this);
    const QList<std::pair<QString, QString>> joinOptions = {
        {u"_chkInventory00"_s, u"显示所有"_s},
        {u"_chkInventory01"_s, u"与自定义商品价格列表关联"_s},
        {u"_chkInventory02"_s, u"与自定义商品库存列表关联"_s},
        {u"_chkInventory03"_s, u"与配置源下载源关联"_s},
    };
    for (const auto& [name, caption] : joinOptions) {
        auto* radio = named(new QRadioButton(caption, this), name);
        radio->setChecked(joins->buttons().isEmpty());
        joins->addButton(radio);
        filters->addWidget(radio);
    }
    auto* onlyOnSale = named(new QCheckBox(u"关联时,只含销售中宝贝"_s, this), u"_chkOnlyOnSales"_s);
    onlyOnSale->setChecked(true);
    onlyOnSale->setEnabled(false);
    filters->addWidget(onlyOnSale);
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
    auto* interval = named(new QSpinBox(this), u"_Int"_s);
    interval->setRange(1, 59);
    interval->setValue(5);
    plan->addWidget(interval);
    plan->addWidget(new QLabel(u"分钟"_s, this));
    plan->addWidget(toolButton(u"定义计划上架时间"_s, u"RzToolButton3"_s, this));
    auto* planned = toolButton(u"执行商品计划上架"_s, u"_planupload"_s, this);
    plan->addWidget(planned);
    plan->addWidget(toolButton(u"刷新"_s, u"RzToolButton2"_s, this));
    plan->addStretch(1);
    layout->addLayout(plan);

    m_shopControls = {inventory, q, pageNo, pageSize, listNow, planned};
    setShopActionsEnabled(false);

    layout->addWidget(new ReportListView(m_inventoryModel, u"_RzListView_Inventory"_s, this), 1);
    layout->addWidget(named(new QLabel(u"  当前仓库显示 0  项"_s, this), u"_PanelInventory"_s));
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
