#include "operations/InventoryList.h"

#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/ChunkedFill.h"
#include "common/Clock.h"
#include "common/Prompt.h"
#include "common/StoreWrites.h"
#include "operations/InventoryColumns.h"
#include "operations/PlannedTimes.h"
#include "source/SourceList.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/TADOMain.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {
const QString Loading = u"读取数据中..."_s;

// The joined table of an association; empty for none. A warehouse item without a merchant code is never
// paired: an empty code would match every entry that has none.
QString joinOf(const InventoryList::Options& options)
{
    using Association = InventoryList::Association;
    switch (options.association) {
    case Association::All:
        return QString();
    case Association::PriceList:
        return u" JOIN TB_Source_Price b ON b.outer_id = a.outer_id AND a.outer_id <> ''"_s;
    case Association::StockList:
        return u" JOIN TB_Source_Stock b ON b.outer_id = a.outer_id AND a.outer_id <> ''"_s;
    case Association::SourceList:
        return u" JOIN TB_URL b ON b.Tag = 0 AND (b.outer_id = a.outer_id OR b.outer_id2 = a.outer_id) "
               u"AND a.outer_id <> ''"_s
            + (options.onlyOnSale ? u" AND b.approve_status = 'onsale'"_s : QString());
    }
    return QString();
}

QString textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

QDateTime timeOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    QDateTime when = QDateTime::fromString(trimmed, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!when.isValid())
        when = QDateTime::fromString(trimmed, Qt::ISODate);
    return when;
}
} // namespace

InventoryList::InventoryList(AppContext& ctx, ReportListModel& model, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_model(model)
    , m_fill(new ChunkedFill(ctx.timing(), ctx.storeWrites(), StoreWrites::Inventory, this))
{
    connect(m_fill, &ChunkedFill::progress, this, [this](int done, int total) {
        if (total >= 0)
            m_ctx.targetBusy().setProgressCaption(Loading + u'(' + QString::number(done) + u'/' + QString::number(total)
                                                  + u')');
    });
    connect(m_fill, &ChunkedFill::finished, this, [this](const QList<ListRow>& rows) {
        m_model.setRows(rows);
        end();
    });
    connect(m_fill, &ChunkedFill::failed, this, [this](const QString& error) {
        m_model.clear();
        end();
        m_ctx.prompt().error(error);
    });
}

InventoryList::~InventoryList() = default;

void InventoryList::GetData_TB_Object_inventory(const Options& options)
{
    m_ctx.coordinator().ask(WorkCoordinator::listLoad(WorkCoordinator::Lane::Target, this),
                            WorkCoordinator::Origin::User, [this, options] { load(options); });
}

void InventoryList::load(const Options& options)
{
    m_ctx.coordinator().begin(WorkCoordinator::listLoad(WorkCoordinator::Lane::Target, this));
    m_options = options;
    BusyPanel& busy = m_ctx.targetBusy();
    // A list load cannot be cancelled: the button comes back when it ends.
    busy.setCancelVisible(false);
    busy.setRetryVisible(false);
    busy.show(Loading);
    const QDateTime now = m_ctx.clock().now();
    m_fill->start(query(options).fillSource(m_ctx.store().db()),
                  [now](const QSqlQuery& record) { return std::optional<ListRow>(rowFrom(record, now)); });
}

void InventoryList::end()
{
    BusyPanel& busy = m_ctx.targetBusy();
    busy.hide();
    busy.setCancelVisible(true);
    m_ctx.coordinator().end(this);
    emit loaded();
}

ListQuery InventoryList::query(const Options& options)
{
    QStringList conditions{u"a.nick = ?"_s};
    ListQuery query;
    query.values << options.account;
    if (!options.keyword.isEmpty()) {
        // The keyword as typed: "%" and "_" in it are characters, as in the custom lists.
        const QString contains = SqlUtil::containsLike();
        QStringList columns;
        for (const QString& column :
             {u"a.title"_s, u"a.outer_id"_s, u"a.color"_s, u"a.sku"_s, u"a.num_iid"_s, u"a.sku_id"_s}) {
            columns << column + contains;
            query.values << SqlUtil::containsPattern(options.keyword);
        }
        conditions << u'(' + columns.join(u" OR "_s) + u')';
    }
    const QString from
        = u" FROM TB_Object_Inventory a"_s + joinOf(options) + u" WHERE "_s + conditions.join(u" AND "_s);
    query.countSql = u"SELECT COUNT(*)"_s + from;
    query.sql = u"SELECT a.title, a.outer_id, a.list_time, a.delist_time, a.has_showcase, a.valid_thru, a.num, "
                u"a.Price, a.num_iid, a.sku_id, a.approve_status, a.nick, a.Uniqid"_s
        + from + u" ORDER BY a.approve_status DESC, a.delist_time, a.Uniqid"_s
        + (options.association == Association::All ? QString() : u", b.Uniqid"_s);
    return query;
}

ListRow InventoryList::rowFrom(const QSqlQuery& r, const QDateTime& now)
{
    using namespace InventoryRow;
    const QString delistTime = textOf(r.value(3));
    ListRow row;
    row.cells.reserve(CellCount);
    row.cells << textOf(r.value(0)) << textOf(r.value(1)) << textOf(r.value(2)) << delistTime
              << remainingText(timeOf(delistTime), now) << QString() << showcaseText(textOf(r.value(4)))
              << textOf(r.value(5)) << textOf(r.value(6)) << SqlUtil::moneyText(r.value(7).toDouble())
              << textOf(r.value(8)) << textOf(r.value(9)) << SourceList::statusText(textOf(r.value(10)))
              << textOf(r.value(11));
    row.key = r.value(12).toLongLong();
    return row;
}

QString InventoryList::remainingText(const QDateTime& delistTime, const QDateTime& now)
{
    if (!delistTime.isValid())
        return QString();
    const qint64 seconds = std::abs(now.secsTo(delistTime));
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60;
    return QString::number(days) + u"天"_s + QString::number(hours - 24 * days) + u"小时"_s
        + QString::number(minutes - 60 * hours) + u"分钟"_s;
}

QString InventoryList::showcaseText(const QString& hasShowcase)
{
    return hasShowcase.trimmed() == u"true"_s ? u"已推荐"_s : u"未推荐"_s;
}

QString InventoryList::countText(int rows)
{
    return u"  当前仓库显示 "_s + QString::number(rows) + u"  项"_s;
}

RowDeletion::Outcome InventoryList::deleteSelected(const QList<int>& selected)
{
    StoreWrites::Scope writing(m_ctx.storeWrites(), StoreWrites::Inventory);
    return RowDeletion::deleteAsked(m_ctx.prompt(), m_ctx.store().db(), RowDeletion::Table::Inventory,
                                    {InventoryRow::OuterId, InventoryRow::Title}, m_model, selected);
}

void InventoryList::definePlannedTimes(const QDateTime& start, int intervalMinutes, const QTime& dayEnd)
{
    const auto checkedRows = [this] {
        QList<bool> checked;
        checked.reserve(m_model.rowCount());
        for (const ListRow& row : m_model.rows())
            checked << row.checked;
        return checked;
    };
    if (!checkedRows().contains(true)) {
        m_ctx.prompt().warning(u"请勾选要定义\"计划上架时间\"的宝贝"_s);
        return;
    }
    if (!m_ctx.prompt().ask(u"是否要对勾选的宝贝定义\"计划上架时间\"?"_s))
        return;
    // The check marks as they are once the question is answered.
    const QMap<int, QString> planned = PlannedTimes::define(checkedRows(), start, intervalMinutes, dayEnd);
    for (auto it = planned.cbegin(); it != planned.cend(); ++it)
        m_model.setCell(it.key(), InventoryRow::PlannedTime, it.value());
}

void InventoryList::clearPlannedTimes(const QList<int>& selected)
{
    if (selected.isEmpty())
        return;
    if (!m_ctx.prompt().ask(u"是否要对选定的宝贝\"清除计划上架时间\"?"_s))
        return;
    for (int row : selected)
        m_model.setCell(row, InventoryRow::PlannedTime, QString());
}
