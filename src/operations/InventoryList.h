#pragma once

#include "store/RowDeletion.h"

#include "common/ReportListModel.h"
#include "store/ListQuery.h"

#include <QDateTime>
#include <QObject>
#include <QSqlQuery>
#include <QTime>

#include <optional>

class AppContext;
class ChunkedFill;

// The warehouse list apart from the widgets: the load of TB_Object_Inventory (GetData_TB_Object_inventory)
// on the target busy panel, alone or beside the custom price list, the custom stock list or the source
// item list, for one account and keyword; the texts of its rows; and the list's own commands that ask
// before they act (deleting rows, defining and clearing planned listing times).
class InventoryList : public QObject
{
    Q_OBJECT

public:
    // The four association choices, in the order of their buttons.
    enum class Association { All = 0, PriceList, StockList, SourceList };

    struct Options
    {
        Association association = Association::All;
        // With the source item list: only its entries on sale.
        bool onlyOnSale = true;
        QString keyword; // trimmed; empty for none
        QString account; // the nick of the rows shown
    };

    InventoryList(AppContext& ctx, ReportListModel& model, QObject* parent = nullptr);
    ~InventoryList() override;

    ReportListModel& model() const { return m_model; }

    // Loads the list, or - while a job works on the target side or the target list loads - waits for it;
    // a load asked while one runs replaces it. Planned times are not kept: every row comes in without one,
    // unchecked.
    void GetData_TB_Object_inventory(const Options& options);
    const Options& options() const { return m_options; }

    // "删除选中项": asks, then deletes the selected rows (list positions) from the store and the list; after
    // a deletion the owner loads the list again.
    RowDeletion::Outcome deleteSelected(const QList<int>& selected);
    // "定义计划上架时间": asks, then writes a planned time into every checked row. Nothing is sent or stored.
    void definePlannedTimes(const QDateTime& start, int intervalMinutes, const QTime& dayEnd);
    // "选中清除上架计划时间": asks, then empties the planned time of the selected rows.
    void clearPlannedTimes(const QList<int>& selected);

    static ListQuery query(const Options& options);
    // One list row from a record of query(); now gives the remaining time.
    static ListRow rowFrom(const QSqlQuery& record, const QDateTime& now);
    // "D天H小时M分钟" between the delisting time and now, either way round; empty without a delisting time.
    static QString remainingText(const QDateTime& delistTime, const QDateTime& now);
    static QString showcaseText(const QString& hasShowcase);
    // "  当前仓库显示 N  项"
    static QString countText(int rows);

signals:
    // The rows are in the model and the panel is hidden (also after a failed load, with no rows).
    void loaded();

private:
    void load(const Options& options);
    void end();

    AppContext& m_ctx;
    ReportListModel& m_model;
    ChunkedFill* m_fill;
    Options m_options;
};
