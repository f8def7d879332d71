/*
 * A page for one custom list: a bar with the append box, import, and either the not-in-target
 * filter (price) or the merge button (stock) plus keyword search; a ReportListView whose context
 * menu copies, edits, deletes and clears; and a count label. Loading goes load → coordinator ask →
 * fill → ChunkedFill → filled, which numbers the rows and ends the coordinator's work. Each
 * changing command is wrapped by edit() so that it waits on the coordinator's source lane. A
 * finished import reloads the list without a keyword.
 */
#include "source/CustomListPage.h"

#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/ChunkedFill.h"
#include "common/Prompt.h"
#include "common/ReportListModel.h"
#include "common/StoreWrites.h"
#include "common/TTBAPP.h"
#include "source/CustomListCommands.h"
#include "source/CustomListImport.h"
#include "source/SourceColumns.h"
#include "store/RowDeletion.h"
#include "store/TADOMain.h"
#include "widgets/ListTools.h"
#include "widgets/ReportListView.h"
#include "widgets/WidgetUtil.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
// Shown both when the busy panel opens and, with progress counts, while rows arrive.
const QString Loading = u"读取数据中..."_s;

QAction* separator(QObject* parent)
{
    auto* action = new QAction(parent);
    action->setSeparator(true);
    return action;
}
} // namespace

CustomListPage::CustomListPage(AppContext& ctx, CustomList::Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_kind(kind)
    , m_model(
          new ReportListModel(kind == CustomList::Kind::Price ? SourceColumns::priceList() : SourceColumns::stockList(),
                              {false, true}, this))
    , m_fill(new ChunkedFill(ctx.timing(), ctx.storeWrites(), StoreWrites::CustomLists, this))
    , m_import(new CustomListImport(ctx, kind, this))
    , m_commands(new CustomListCommands(ctx, kind))
{
    const bool price = kind == CustomList::Kind::Price;
    setObjectName(price ? u"_PricePage"_s : u"_StockPage"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildBar());
    m_view = new ReportListView(m_model, price ? u"_RzListViewPrice"_s : u"_RzListViewStock"_s, this);
    // The actions added to the view become its context menu, in the order they are added.
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(m_view, 1);
    m_count = named(new QLabel(u" 当前显示共 0 项"_s, this), price ? u"_PriceTotal"_s : u"_StockTotal"_s);
    layout->addWidget(m_count);
    buildMenu();

    // For example, "读取数据中...(4000/10000)" while rows arrive.
    connect(m_fill, &ChunkedFill::progress, this, [this](int done, int total) {
        m_ctx.sourceBusy().setProgressCaption(Loading + u'(' + QString::number(done) + u'/' + QString::number(total)
                                              + u')');
    });
    connect(m_fill, &ChunkedFill::finished, this, &CustomListPage::filled);
    // A failed fill first empties the list through filled, which hides the panel and ends the
    // coordinator's work, then shows the error.
    connect(m_fill, &ChunkedFill::failed, this, [this](const QString& error) {
        filled({});
        m_ctx.prompt().error(error);
    });
    connect(m_import, &CustomListImport::finished, this, [this] { load(QString()); });
}

CustomListPage::~CustomListPage()
{
    delete m_commands;
}

QWidget* CustomListPage::buildBar()
{
    const bool price = m_kind == CustomList::Kind::Price;
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    m_append = named(new QCheckBox(u"追加模式"_s, bar), price ? u"_chkAppend"_s : u"_appendStock"_s);
    row->addWidget(m_append);
    auto* import = named(new QPushButton(price ? u"导入商品价格列表..."_s : u"导入商品库存列表..."_s, bar),
                         price ? u"_Import_Price"_s : u"_ImportStock"_s);
    row->addWidget(import);
    // The guard is keyed to m_import; the append box is read at click time, not when the handler
    // is connected.
    connect(import, &QPushButton::clicked, this,
            m_ctx.coordinator().guarded(WorkCoordinator::listEdit(WorkCoordinator::Lane::Source, m_import),
                                        [this] { m_import->ImportClick(m_append->isChecked()); }));
    if (price) {
        m_notInTarget = named(new QCheckBox(u"仅显示目标列表没有的商品"_s, bar), u"_chkShowPriceList"_s);
        row->addWidget(m_notInTarget);
        // Toggling the filter reloads with the current keyword.
        connect(m_notInTarget, &QCheckBox::toggled, this, [this] { load(keyword()); });
    } else {
        auto* merge = named(new QPushButton(u"合并重复行"_s, bar), u"RzBitBtn2"_s);
        row->addWidget(merge);
        connect(merge, &QPushButton::clicked, this, edit([this] {
                    if (m_commands->mergeDuplicates())
                        load(m_keyword->text());
                }));
    }
    row->addStretch(1);
    row->addWidget(new QLabel(u"关键字:"_s, bar));
    m_keyword = named(new QLineEdit(bar), price ? u"_SourceKeywordPrice"_s : u"_SourceKeywordStock"_s);
    row->addWidget(m_keyword);
    auto* search = named(new QPushButton(u"搜索"_s, bar), price ? u"_SearchPrice"_s : u"_SearchStock"_s);
    row->addWidget(search);
    connect(search, &QPushButton::clicked, this, [this] { load(keyword()); });
    connect(m_keyword, &QLineEdit::returnPressed, search, &QPushButton::click);
    return bar;
}

void CustomListPage::buildMenu()
{
    const bool price = m_kind == CustomList::Kind::Price;
    auto* selectAll = named(new QAction(u"全选(&A)"_s, this), price ? u"NSelectAllPrice"_s : u"NSelectAllStock"_s);
    connect(selectAll, &QAction::triggered, m_view, &QAbstractItemView::selectAll);
    auto* refresh = named(new QAction(u"刷新(&F)"_s, this), price ? u"NRefreshPrice"_s : u"NRefreshStock"_s);
    connect(refresh, &QAction::triggered, this, [this] { load(keyword()); });
    m_view->addAction(selectAll);
    m_view->addAction(refresh);
    m_view->addAction(separator(this));
    ListTools::Config tools;
    if (price) {
        tools.copies = {{u"复制商家编码"_s, CustomList::PriceCode}, {u"复制价格"_s, CustomList::PriceValue}};
    } else {
        tools.copies = {{u"复制主商家编码"_s, CustomList::StockCode},
                        {u"复制颜色"_s, CustomList::StockColor},
                        {u"复制SKU(尺码)"_s, CustomList::StockSize},
                        {u"复制SKU商家编码"_s, CustomList::StockSkuCode},
                        {u"复制货号"_s, CustomList::StockArticle}};
    }
    // The ListTools object is parented to the page, so its actions live as long as the page.
    m_view->addActions((new ListTools(m_ctx, m_view, tools, this))->actions());
    if (price) {
        addEditItem(u"修改主商家编码"_s, u"NEditPrice01"_s, CustomList::PriceCode);
        addEditItem(u"修改价格"_s, u"NEditPrice02"_s, CustomList::PriceValue);
    } else {
        addEditItem(u"修改主商家编码"_s, u"NEditStock01"_s, CustomList::StockCode);
        addEditItem(u"修改颜色"_s, u"NEditStock02"_s, CustomList::StockColor);
        addEditItem(u"修改SKU(尺码)"_s, u"NEditStock03"_s, CustomList::StockSize);
        addEditItem(u"修改SKU商家编码"_s, u"NEditStock04"_s, CustomList::StockSkuCode);
        addEditItem(u"修改货号"_s, u"NEditStock06"_s, CustomList::StockArticle);
        // The quantity item comes after the article item, so the menu order is not the order of
        // the object names.
        addEditItem(u"修改数量"_s, u"NEditStock05"_s, CustomList::StockQuantity);
    }
    m_view->addAction(separator(this));
    auto* remove = named(new QAction(u"删除选中项(&D)"_s, this), price ? u"NDeletePrice"_s : u"NDeleteStock"_s);
    connect(remove, &QAction::triggered, this, edit([this] {
                // Rows are deleted by their code column; an empty selection puts focus back on the
                // view, and a deletion refreshes the count.
                const RowDeletion::Outcome outcome = RowDeletion::deleteAsked(
                    m_ctx.prompt(), m_ctx.store().db(),
                    m_kind == CustomList::Kind::Price ? RowDeletion::Table::Price : RowDeletion::Table::Stock,
                    {m_kind == CustomList::Kind::Price ? int(CustomList::PriceCode) : int(CustomList::StockCode)},
                    *m_model, m_view->selectedRowNumbers());
                if (outcome == RowDeletion::Outcome::NothingSelected)
                    m_view->setFocus();
                else if (outcome == RowDeletion::Outcome::Deleted)
                    showCount();
            }));
    m_view->addAction(remove);
    auto* advanced = new QMenu(u"高级功能"_s, this);
    auto* clear = named(new QAction(price ? u"清空自定义商品价格表"_s : u"清空自定义商品库存列表"_s, this),
                        price ? u"_ClearPrice"_s : u"_ClearStock"_s);
    connect(clear, &QAction::triggered, this, edit([this] {
                if (m_commands->clear())
                    load(m_keyword->text());
            }));
    advanced->addAction(clear);
    m_view->addAction(advanced->menuAction());
}

void CustomListPage::addEditItem(const QString& caption, const QString& name, int column)
{
    auto* action = named(new QAction(caption, this), name);
    // The caption also heads the input box that editCell opens.
    connect(action, &QAction::triggered, this, edit([this, caption, column] {
                m_commands->editCell(*m_model, m_view->selectedRowNumbers(), column, caption);
            }));
    m_view->addAction(action);
}

QString CustomListPage::keyword() const
{
    // The price keyword is trimmed; the stock keyword is searched as typed, spaces included.
    return m_kind == CustomList::Kind::Price ? m_keyword->text().trimmed() : m_keyword->text();
}

std::function<void()> CustomListPage::edit(std::function<void()> command)
{
    // Not while a list of this side is read or imported.
    return m_ctx.coordinator().guarded(WorkCoordinator::listEdit(WorkCoordinator::Lane::Source, this),
                                       std::move(command));
}

void CustomListPage::load(const QString& keyword)
{
    // The newest load wins; the download and other lists of this side are waited for.
    m_ctx.coordinator().ask(WorkCoordinator::listLoad(WorkCoordinator::Lane::Source, m_fill),
                            WorkCoordinator::Origin::User, [this, keyword] { fill(keyword); });
}

void CustomListPage::fill(const QString& keyword)
{
    // The same work that load asked for; filled ends it.
    m_ctx.coordinator().begin(WorkCoordinator::listLoad(WorkCoordinator::Lane::Source, m_fill));
    const CustomList list(m_ctx.store().db(), m_kind);
    // Only the price page has this box (it is null on the stock page), and only when it is checked
    // is the search limited to the current account's target rows.
    const QString notInTargetOf = m_notInTarget && m_notInTarget->isChecked() ? m_ctx.app().UserNick : QString();
    BusyPanel& busy = m_ctx.sourceBusy();
    busy.setCancelVisible(false);
    busy.show(Loading);
    // The list is captured by value, so the row reader stays valid after fill returns.
    m_fill->start(list.rowsQuery(keyword, notInTargetOf).fillSource(m_ctx.store().db()),
                  [list](const QSqlQuery& record) { return std::optional<ListRow>(list.readRow(record)); });
}

void CustomListPage::filled(QList<ListRow> rows)
{
    // The "序号" cells are numbered only once every row has arrived.
    numberRows(rows);
    m_model->setRows(std::move(rows));
    showCount();
    BusyPanel& busy = m_ctx.sourceBusy();
    busy.hide();
    busy.setCancelVisible(true);
    m_ctx.coordinator().end(m_fill);
}

void CustomListPage::showCount()
{
    // Counts the rows the model now holds, which after a deletion excludes the removed rows.
    m_count->setText(u" 当前显示共 "_s + QString::number(m_model->rowCount()) + u" 项"_s);
}
