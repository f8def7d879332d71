#include "target/TargetPane.h"

#include "common/AppContext.h"
#include "source/AssociationValue.h"
#include "store/TADOMain.h"
#include "target/ComparisonSelectors.h"
#include "target/TargetArea.h"
#include "widgets/WidgetUtil.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
const QString StockModeHint
    = u"全量:是指源库存数量直接覆盖更新目标库存数量\r增量:是指源库存数量累加到目标库存数量并更新(如果减少库存,源库存数据填负数即可)"_s;
const QString AssociationHint = u"唯一值是作为同步的唯一识别标志,如源与目标不一致,将不能同步到数据."_s;

void tint(QComboBox* box, const QColor& colour)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Button, colour);
    pal.setColor(QPalette::Base, colour);
    box->setPalette(pal);
}
} // namespace

TargetPane::TargetPane(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_selectors(new ComparisonSelectors(ctx, this))
{
    setObjectName(u"_TargetPane"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = buildToolbar();
    layout->addWidget(m_toolbar);
    m_area = new TargetArea(this);
    layout->addWidget(m_area, 1);

    QAction* downloadBySource = newAction(u"使用源店铺配置下载目标店铺宝贝列表(&I)"_s, u"NDownload"_s);
    QAction* config = newAction(u"配置目标店铺下载源"_s, u"NConfigTarget"_s);
    QAction* downloadByTarget = newAction(u"使用目标店铺配置下载目标店铺宝贝列表"_s, u"NDownloadTarget"_s);
    QAction* upload = newAction(u"上传最新库存数量到目标店铺(&U)"_s, u"NUpload"_s);
    m_menuActions = {downloadBySource, config, downloadByTarget, upload};
    m_shopActions << downloadBySource << upload;
    connect(config, &QAction::triggered, this, m_ctx.whenIdle([this] { emit configListRequested(ListTag::Target); }));

    connect(m_selectors, &ComparisonSelectors::associationChanged, this, &TargetPane::showAssociation);
    connect(m_selectors, &ComparisonSelectors::associationChanged, this, &TargetPane::associationChanged);
    connect(m_selectors, &ComparisonSelectors::stockModeChanged, this, &TargetPane::showStockMode);
    connect(&m_ctx.targetBusy(), &BusyPanel::cancelRequested, this, &TargetPane::BusyCancelClick);
    setShopActionsEnabled(false);
}

TargetPane::~TargetPane() = default;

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
    m_firstRow->addSeparator();
    QAction* config = newAction(u"配置目标下载源(我的店铺)"_s, u"_ConfigTarget"_s);
    connect(config, &QAction::triggered, this, m_ctx.whenIdle([this] { emit configListRequested(ListTag::Target); }));
    m_firstRow->addAction(config);
    m_firstRow->addAction(newAction(u"下载目标店铺宝贝数据"_s, u"_DownloadTarget"_s));
    QAction* upload = newAction(u"上传最新库存到目标店铺"_s, u"_Upload"_s);
    m_firstRow->addAction(upload);
    m_shopActions << upload;
    QAction* refresh = newAction(u"刷新"_s, u"_RefeshObject"_s);
    m_firstRow->addAction(refresh);

    QAction* other = newAction(u"其他功能"_s, u"_OtherFunctions"_s);
    auto* otherMenu = named(new QMenu(this), u"_OtherFunctionsMenu"_s);
    QAction* delisting = newAction(u"执行商品下架         "_s, u"_delisting"_s);
    QAction* listing = newAction(u"执行商品上架"_s, u"_listing"_s);
    QAction* userGrade = newAction(u"获取短授权"_s, u"_UserGrade"_s);
    m_updatePrice = newAction(u"上传更新商品价格"_s, u"_updateprice"_s);
    otherMenu->addActions({delisting, listing, userGrade, m_updatePrice});
    m_shopActions << delisting << listing << userGrade;
    m_updatePrice->setEnabled(false);
    connect(userGrade, &QAction::triggered, this, m_ctx.whenIdle([this] { emit shortAuthorizationRequested(); }));
    other->setMenu(otherMenu);
    m_firstRow->addAction(other);
    if (auto* button = qobject_cast<QToolButton*>(m_firstRow->widgetForAction(other)))
        button->setPopupMode(QToolButton::InstantPopup);
    rows->addWidget(m_firstRow);

    auto* second = named(new QWidget(panel), u"_TargetToolbar2"_s);
    auto* row = new QHBoxLayout(second);
    row->setContentsMargins(6, 2, 6, 2);
    auto* uniqidLabel = named(new QLabel(u"关联值:"_s, second), u"_UniqidLabel"_s);
    uniqidLabel->setToolTip(AssociationHint);
    row->addWidget(uniqidLabel);
    m_uniqid = named(new QComboBox(second), u"_Uniqid"_s);
    m_uniqid->addItems(AssociationValue::captions());
    m_uniqid->setToolTip(AssociationHint);
    row->addWidget(m_uniqid);
    auto* stockLabel = named(new QLabel(u"库存更新:"_s, second), u"_UpgradeStockLabel"_s);
    stockLabel->setToolTip(StockModeHint);
    row->addWidget(stockLabel);
    m_upgradeStock = named(new QComboBox(second), u"_UpgradeStock"_s);
    m_upgradeStock->addItems(StockUpdateMode::captions());
    m_upgradeStock->setToolTip(StockModeHint);
    row->addWidget(m_upgradeStock);
    row->addStretch(1);
    rows->addWidget(second);

    connect(m_uniqid, &QComboBox::activated, this, [this](int index) {
        selectorChosen(m_uniqid, m_selectors->requestAssociation(index), m_selectors->association());
    });
    connect(m_upgradeStock, &QComboBox::activated, this, [this](int index) {
        selectorChosen(m_upgradeStock, m_selectors->requestStockMode(index), m_selectors->stockMode());
    });
    return panel;
}

void TargetPane::selectorChosen(QComboBox* selector, bool committed, int committedIndex)
{
    // A committed change refreshes the list; a refused one puts the selector back.
    if (committed)
        GetData_TB_Object(keyword());
    else
        selector->setCurrentIndex(committedIndex);
}

void TargetPane::insertLeadingWidget(QWidget* widget)
{
    m_firstRow->insertWidget(m_firstRow->actions().value(0), widget);
}

void TargetPane::showAssociation(int index)
{
    m_uniqid->setCurrentIndex(index);
    tint(m_uniqid, AssociationValue::selectorTint(index));
}

void TargetPane::showStockMode(int index)
{
    m_upgradeStock->setCurrentIndex(index);
    const QColor colour = AssociationValue::selectorTint(index);
    tint(m_upgradeStock, colour);
    m_area->ShowHideObjectOption(index, colour);
}

void TargetPane::setShopActionsEnabled(bool enabled)
{
    for (QAction* action : std::as_const(m_shopActions))
        action->setEnabled(enabled);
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

void TargetPane::prepareFirstShow()
{
    m_area->noShowOnlyOption()->setChecked(m_ctx.store().hideNonUniqueValue() == 1);
    m_area->setCurrentIndex(TargetArea::TargetListPage);
    m_selectors->load();
}

QString TargetPane::keyword() const
{
    return m_area->keywordEdit()->text().trimmed();
}

void TargetPane::BusyCancelClick()
{
    m_ctx.targetBusy().hide();
    GetData_TB_Object(QString());
}

void TargetPane::GetData_TB_Object(const QString& /*keyword*/)
{
    // The comparison fills the target list; until then only the update time is shown.
    m_area->updateLabel()->setText(u"目标店铺更新时间:"_s + m_ctx.store().params().GetParam(ParamNo::TargetUpdateTime));
}
