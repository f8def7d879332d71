#include "target/TargetArea.h"

#include "common/ReportListModel.h"
#include "target/FormulaPage.h"
#include "target/TargetColumns.h"
#include "widgets/ListIcons.h"
#include "widgets/ReportListView.h"
#include "widgets/TintedTabBar.h"
#include "widgets/WidgetUtil.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

TargetArea::TargetArea(QWidget* parent)
    : QTabWidget(parent)
    , m_targetModel(new ReportListModel(TargetColumns::targetList(), {true, true}, this))
{
    setObjectName(u"_PageControlTarget"_s);
    // Before the first tab: a tab widget takes a tab bar of its own only while it has no tabs.
    m_tabBar = new TintedTabBar(this);
    setTabBar(m_tabBar);
    addTab(buildTargetPage(), u" 目标:店铺宝贝(我的店铺)"_s);
    addTab(new QWidget(this), u"目标店铺SKU同步管理"_s);
    setTabVisible(SkuSyncPage, false);
    m_formulaPage = new ::FormulaPage(this);
    addTab(m_formulaPage, u"自定义公式(未启用)"_s);
    addTab(buildAdvancedPage(), u"高级选项"_s);
}

QWidget* TargetArea::buildTargetPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_optionsBar = named(new QWidget(page), u"_ObjectOptionsBar"_s);
    m_optionsBar->setAutoFillBackground(true);
    auto* options = new QGridLayout(m_optionsBar);
    options->setContentsMargins(4, 2, 4, 2);
    m_modes = new QButtonGroup(m_optionsBar);
    const QList<std::pair<QString, QString>> modeButtons = {
        {u"_chkstock1"_s, u"显示所有"_s},
        {u"_chkstock2"_s, u"仅显示有库存差异的宝贝"_s},
        {u"_chkstock3"_s, u"仅显示无库存差异宝贝"_s},
        {u"_chkstock4"_s, u"源已下架的宝贝"_s},
        {u"_chkstock5"_s, u"源未下架目标已下架的宝贝"_s},
        {u"_chkUsePrice"_s, u"使用自定义商品价格列表"_s},
        {u"_chkUseStock"_s, u"使用自定义商品库存列表"_s},
        {u"_chkbig"_s, u"仅显示源价格大于目标价格"_s},
        {u"_chksmall"_s, u"仅显示源价格小于目标价格"_s},
    };
    int column = 0;
    for (const auto& [name, caption] : modeButtons) {
        auto* radio = named(new QRadioButton(caption, m_optionsBar), name);
        m_modes->addButton(radio, column);
        options->addWidget(radio, column < 5 ? 0 : 1, column < 5 ? column : column - 5);
        if (column == 1)
            m_diffMode = radio;
        else if (column == 2)
            m_sameMode = radio;
        ++column;
    }
    m_diffMode->setChecked(true);

    m_showPrice = named(new QCheckBox(u"只显示差异"_s, m_optionsBar), u"_chkShowPrice"_s);
    m_showPrice->setChecked(true);
    m_showPrice->setEnabled(false);
    options->addWidget(m_showPrice, 1, 4);
    m_noShowOnly = named(new QCheckBox(u"不显示不是唯一关联值的宝贝"_s, m_optionsBar), u"_NoShowOnly"_s);
    options->addWidget(m_noShowOnly, 1, 5);
    m_batchUpload = named(new QCheckBox(u"按宝贝批量上传库存"_s, m_optionsBar), u"_chkBatchUpload"_s);
    m_batchUpload->setToolTip(u"同一宝贝的多个SKU库存一次上传(每次最多 20 个SKU),减少接口调用次数"_s);
    options->addWidget(m_batchUpload, 1, 6);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(u"关键字:"_s, m_optionsBar));
    m_keyword = named(new QLineEdit(m_optionsBar), u"_ObjectKeyword"_s);
    search->addWidget(m_keyword);
    m_search = named(new QPushButton(u"搜索"_s, m_optionsBar), u"_ObjectSearch"_s);
    search->addWidget(m_search);
    options->addLayout(search, 0, 5, 1, 2);
    auto* hint
        = named(new QLabel(u"提示:只有当对方的店铺与自己的店铺宝贝关联值一致时,才会显示在目标“店铺宝贝(我的店铺)”"
                           u"的列表中,请维护好两边店铺的宝贝关联值。"_s,
                           m_optionsBar),
                u"_ObjectHint"_s);
    hint->setStyleSheet(u"color: rgb(168, 4, 4);"_s);
    options->addWidget(hint, 2, 0, 1, 7);
    layout->addWidget(m_optionsBar);

    m_targetView = new ReportListView(m_targetModel, u"_RzListViewTo"_s, page, ListIcons::fenxiao());
    layout->addWidget(m_targetView, 1);

    auto* totalsBar = new QHBoxLayout;
    totalsBar->setContentsMargins(4, 2, 4, 2);
    m_totals = named(new QLabel(u"  共 0 项"_s, page), u"_ObjectTotal"_s);
    m_updateTime = named(new QLabel(page), u"_ObjectUpdateTime"_s);
    totalsBar->addWidget(m_totals);
    totalsBar->addStretch(1);
    totalsBar->addWidget(m_updateTime);
    layout->addLayout(totalsBar);
    return page;
}

QWidget* TargetArea::buildAdvancedPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    m_noOuterId = named(new QCheckBox(u"下载目标宝贝时，不下载主商家编码"_s, page), u"_chkNoOuterId"_s);
    layout->addWidget(m_noOuterId);
    m_ignoreCheck = named(new QCheckBox(u"忽略关联值检查"_s, page), u"_chkIgnoreCheck"_s);
    layout->addWidget(m_ignoreCheck);
    m_checkLogin = named(new QCheckBox(u"登录时检查 淘宝证书 Appkey  权限"_s, page), u"chkLogin"_s);
    layout->addWidget(m_checkLogin);
    layout->addStretch(1);
    return page;
}

void TargetArea::setWarehousePage(QWidget* page)
{
    insertTab(WarehousePage, page, u"仓库中等待上架的宝贝"_s);
}

void TargetArea::ShowHideObjectOption(int stockMode, const QColor& incrementalColour)
{
    const bool incremental = stockMode == 1;
    m_diffMode->setText(incremental ? u"仅显示未上传增量更新过宝贝"_s : u"仅显示有库存差异的宝贝"_s);
    m_sameMode->setText(incremental ? u"仅显示已上传增量更新过的宝贝"_s : u"仅显示无库存差异宝贝"_s);
    setTabText(TargetListPage, incremental ? u"目标-店铺宝贝(我的店铺):增量更新"_s : u"目标-店铺宝贝(我的店铺)"_s);
    // The options bar and the list page's tab show the mode together.
    const QColor colour = incremental ? incrementalColour : palette().color(QPalette::Window);
    QPalette pal = m_optionsBar->palette();
    pal.setColor(QPalette::Window, colour);
    m_optionsBar->setPalette(pal);
    m_optionsBar->update();
    m_tabBar->setTabTint(TargetListPage, colour);
}
