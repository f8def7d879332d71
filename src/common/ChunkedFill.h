#pragma once

#include "common/ReportListModel.h"
#include "common/StoreWrites.h"

#include <QObject>
#include <QSqlQuery>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class Timing;

// Reads the rows of a list query in slices across turns of the event loop, so that a list of a hundred
// thousand rows fills without freezing the window. Progress is reported per slice.
//
// The newest fill wins: starting while a fill runs abandons it. No read cursor stays open while rows it reads
// are written: a fill pauses when a write of its tables starts and reads again from the first row when the
// write is done, so what it delivers is never a mix of old and new rows. Writes of other tables leave it be.
class ChunkedFill : public QObject
{
    Q_OBJECT

public:
    // How to read the list. Both may throw a std::exception, which ends the fill with failed().
    struct Source
    {
        // The number of rows open() will return; without it the total is unknown until setTotal().
        std::function<int()> count;
        std::function<QSqlQuery()> open; // the executed, forward-only query
    };
    // A list row from a record; nothing for a record the list leaves out.
    using RowReader = std::function<std::optional<ListRow>(const QSqlQuery&)>;

    // reads: the tables whose writes make the fill read again.
    ChunkedFill(const Timing& timing, StoreWrites& writes, StoreWrites::Tables reads, QObject* parent = nullptr);
    ~ChunkedFill() override;

    void start(Source source, RowReader reader);
    // The total for a fill whose source does not count.
    void setTotal(int total);
    // Drops a running fill without a signal.
    void abandon();
    // From start() until finished() or failed().
    bool isRunning() const { return m_running; }

signals:
    // total: -1 while unknown.
    void progress(int done, int total);
    void finished(const QList<ListRow>& rows);
    void failed(const QString& error);

private:
    void open();
    void readSlice();
    void shareRepeatedCells(ListRow& row) const;
    void pause(StoreWrites::Tables tables);
    void resume(StoreWrites::Tables tables);
    void fail(const QString& error);

    QTimer* m_timer;
    StoreWrites& m_writes;
    StoreWrites::Tables m_reads;
    Source m_source;
    RowReader m_reader;
    std::unique_ptr<QSqlQuery> m_query;
    QList<ListRow> m_rows;
    int m_total = -1;
    bool m_running = false;
};
