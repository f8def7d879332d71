#include "app/ChunkedFill.h"

#include "app/Timing.h"
#include "store/SqlUtil.h"

#include <QSqlError>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// Long enough to read thousands of rows, short enough to keep the window responsive.
constexpr qint64 SliceMs = 30;
} // namespace

ChunkedFill::ChunkedFill(const Timing& timing, QObject* parent)
    : QObject(parent)
    , m_timer(timing.makeTimer(this, 0, true))
{
    connect(m_timer, &QTimer::timeout, this, &ChunkedFill::readSlice);
}

void ChunkedFill::start(const QSqlDatabase& db, const QString& countSql, const QString& sql, const QVariantList& values,
                        RowReader reader)
{
    m_rows.clear();
    m_reader = std::move(reader);
    try {
        m_total = SqlUtil::scalar(db, countSql, values).toInt();
        m_query = std::make_unique<QSqlQuery>(SqlUtil::exec(db, sql, values, true));
    } catch (const SqlUtil::SqlError& e) {
        m_query.reset();
        emit failed(e.message);
        return;
    }
    m_rows.reserve(m_total);
    m_timer->start();
}

void ChunkedFill::readSlice()
{
    QElapsedTimer slice;
    slice.start();
    bool more = true;
    while (more && slice.elapsed() < SliceMs) {
        for (int i = 0; i < 256 && (more = m_query->next()); ++i)
            m_rows.append(m_reader(*m_query));
    }
    if (more) {
        emit progress(static_cast<int>(m_rows.size()), m_total);
        m_timer->start();
        return;
    }
    const QString error = m_query->lastError().isValid() ? m_query->lastError().text() : QString();
    m_query.reset();
    if (!error.isEmpty()) {
        emit failed(error);
        return;
    }
    emit progress(static_cast<int>(m_rows.size()), m_total);
    emit finished(std::exchange(m_rows, {}));
}
