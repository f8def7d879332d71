/*
 * Builds the main window's source tab control. The first tab holds a filter bar, the source list
 * view and a totals bar, and the custom price and stock pages follow it. The filter radio buttons
 * sit in one button group whose ids are their positions, so filter() yields a value the caller
 * casts to SourceList::Filter. setListShown either collapses the control to the first tab's totals
 * bar or restores the full fixed height. Other code fills the labels, list and options through the
 * accessors.
 */
#include "source/SourceArea.h"

#include "common/ReportListModel.h"
#include "source/CustomListPage.h"
#include "source/SourceColumns.h"
#include "source/SourceList.h"
#include "widgets/ListIcons.h"
#include "widgets/ReportListView.h"
#include "widgets/WidgetUtil.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
constexpr int ShownHeight = 319;
} // namespace

// Returns the checked button's id, 0 to 3 in the order buildSourcePage adds them. It is -1 only
// while no button is checked, and buildSourcePage checks one at once.
int SourceArea::filter() const
{
    return m_filters->checkedId();
}

SourceArea::SourceArea(AppContext& ctx, QWidget* parent)
    : QTabWidget(parent)
    , m_sourceModel(new ReportListModel(SourceColumns::sourceList(), {false, true}, this))
    , m_pricePage(new CustomListPage(ctx, CustomList::Kind::Price, this))
    , m_stockPage(new CustomListPage(ctx, CustomList::Kind::Stock, this))
{
    setObjectName(u"_PageControlSource"_s);
    setDocumentMode(true);
    // The source page must stay at index 0, because setListShown and SourcePane::prepareFirstShow
    // switch to index 0 to show its totals bar.
    addTab(buildSourcePage(), u" 源:宝贝列表(对方的店铺)"_s);
    addTab(m_pricePage, u"自宝义商品价格列表"_s);
    addTab(m_stockPage, u"自宝义商品库存列表"_s);
}

QWidget* SourceArea::buildSourcePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_filterBar = new QWidget(page);
    m_filterBar->setObjectName(u"_SourceFilterBar"_s);
    auto* bar = new QHBoxLayout(m_filterBar);
    bar->setContentsMargins(4, 2, 4, 2);
    m_filters = new QButtonGroup(m_filterBar);
    const QList<std::pair<QString, QString>> options = {
        {u"_chkSourceAll"_s, u"显示所有"_s},
        {u"_chkSourceWithCode"_s, u"仅显示有商家编码宝贝"_s},
        {u"_chkSourceNoCode"_s, u"仅显示无商家编码宝贝"_s},
        {u"_chkSourceNotInTarget"_s, u"仅显示目标店铺没有的宝贝"_s},
    };
    // The loop index becomes the button id, so the order of the options must match
    // SourceList::Filter: All 0, WithCode 1, WithoutCode 2, NotInTarget 3.
    for (int id = 0; id < options.size(); ++id) {
        auto* radio = named(new QRadioButton(options.at(id).second, m_filterBar), options.at(id).first);
        m_filters->addButton(radio, id);
        bar->addWidget(radio);
    }
    // The list starts on the rows that have a merchant code, id 1.
    m_filters->button(SourceList::WithCode)->setChecked(true);
    m_simpleSku = named(new QCheckBox(u"使用简易SKU(尺码)"_s, m_filterBar), u"_chkSimpleSku"_s);
    bar->addWidget(m_simpleSku);
    bar->addStretch(1);
    bar->addWidget(new QLabel(u"关键字:"_s, m_filterBar));
    m_keyword = named(new QLineEdit(m_filterBar), u"_SourceKeyword"_s);
    bar->addWidget(m_keyword);
    m_search = named(new QPushButton(u"搜索"_s, m_filterBar), u"_SourceSearch"_s);
    bar->addWidget(m_search);
    layout->addWidget(m_filterBar);

    m_sourceView = new ReportListView(m_sourceModel, u"_RzListViewFrom"_s, page, ListIcons::fenxiao());
    m_sourceView->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(m_sourceView, 1);

    m_totalsBar = new QWidget(page);
    m_totalsBar->setObjectName(u"_SourceTotalsBar"_s);
    auto* totals = new QHBoxLayout(m_totalsBar);
    totals->setContentsMargins(4, 2, 4, 2);
    m_totals = named(new QLabel(u"  共 0 项"_s, m_totalsBar), u"_SourceTotal"_s);
    m_updateTime = named(new QLabel(u"更新时间:"_s, m_totalsBar), u"_SourceUpdateTime"_s);
    totals->addWidget(m_totals);
    totals->addStretch(1);
    totals->addWidget(m_updateTime);
    layout->addWidget(m_totalsBar);
    return page;
}

void SourceArea::setListShown(bool shown)
{
    m_listShown = shown;
    m_filterBar->setVisible(shown);
    m_sourceView->setVisible(shown);
    tabBar()->setVisible(shown);
    if (shown) {
        // While shown, the height is fixed, so the control keeps its size as the window grows.
        setFixedHeight(ShownHeight);
    } else {
        // When collapsed the tab bar is hidden and cannot be used to switch back, so the first tab
        // is brought forward and its totals bar is what stays visible.
        setCurrentIndex(0);
        // The height is the totals bar's hint plus 5. For example, a bar with a hint of 20 gives a
        // control 25 high.
        setFixedHeight(m_totalsBar->sizeHint().height() + 5);
    }
}
