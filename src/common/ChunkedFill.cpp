#include "common/ChunkedFill.h"

#include "common/StoreWrites.h"
#include "common/Timing.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QTimer>
#include <exception>

using namespace Qt::StringLiterals;

namespace {
// Long enough to read thousands of rows, short enough to keep the window responsive.
constexpr qint64 SliceMs = 30;
} // namespace

ChunkedFill::ChunkedFill(const Timing& timing, StoreWrites& writes, StoreWrites::Tables reads, QObject* parent)
    : QObject(parent)
    , m_timer(timing.makeTimer(this, 0, true))
    , m_writes(writes)
    , m_reads(reads)
{
    connect(m_timer, &QTimer::timeout, this, &ChunkedFill::readSlice);
    connect(&m_writes, &StoreWrites::writeStarting, this, &ChunkedFill::pause);
    connect(&m_writes, &StoreWrites::writeFinished, this, &ChunkedFill::resume);
}

ChunkedFill::~ChunkedFill() = default;

void ChunkedFill::start(Source source, RowReader reader)
{
    abandon();
    m_source = std::move(source);
    m_reader = std::move(reader);
    m_total = -1;
    m_running = true;
    if (!m_writes.isWriting(m_reads))
        open();
}

void ChunkedFill::abandon()
{
    m_timer->stop();
    m_query.reset();
    m_rows.clear();
    m_running = false;
}

void ChunkedFill::open()
{
    m_rows.clear();
    try {
        if (m_source.count)
            m_total = m_source.count();
        m_query = std::make_unique<QSqlQuery>(m_source.open());
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
        return;
    }
    if (m_total > 0)
        m_rows.reserve(m_total);
    m_timer->start();
}

void ChunkedFill::setTotal(int total)
{
    m_total = total;
    if (m_rows.capacity() < total)
        m_rows.reserve(total);
}

void ChunkedFill::pause(StoreWrites::Tables tables)
{
    if (!(tables & m_reads))
        return;
    // The rows read so far may be about to change: they are read again once the write is done.
    m_timer->stop();
    m_query.reset();
    m_rows.clear();
}

void ChunkedFill::resume(StoreWrites::Tables tables)
{
    if ((tables & m_reads) && m_running && !m_query)
        open();
}

void ChunkedFill::fail(const QString& error)
{
    abandon();
    emit failed(error);
}

void ChunkedFill::shareRepeatedCells(ListRow& row) const
{
    // Lists come sorted, so neighbours often repeat a title, a code or a status: such a cell takes the
    // text of the row before, and a list of a hundred thousand rows keeps far fewer copies.
    if (m_rows.isEmpty())
        return;
    const QStringList& previous = m_rows.constLast().cells;
    const qsizetype shared = std::min(previous.size(), row.cells.size());
    for (qsizetype c = 0; c < shared; ++c) {
        const QString& before = previous.at(c);
        if (!before.isEmpty() && before == row.cells.at(c))
            row.cells[c] = before;
    }
}

void ChunkedFill::readSlice()
{
    QElapsedTimer slice;
    slice.start();
    bool more = true;
    while (more && slice.elapsed() < SliceMs) {
        for (int i = 0; i < 256 && (more = m_query->next()); ++i) {
            if (std::optional<ListRow> row = m_reader(*m_query)) {
                shareRepeatedCells(*row);
                m_rows.append(std::move(*row));
            }
        }
    }
    if (more) {
        // Timer first: a receiver of progress may abandon or restart the fill.
        m_timer->start();
        emit progress(static_cast<int>(m_rows.size()), m_total);
        return;
    }
    if (m_query->lastError().isValid()) {
        fail(m_query->lastError().text());
        return;
    }
    m_query.reset();
    m_running = false;
    emit progress(static_cast<int>(m_rows.size()), m_total);
    emit finished(std::exchange(m_rows, {}));
}
