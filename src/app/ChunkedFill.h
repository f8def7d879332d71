#pragma once

#include "app/ReportListModel.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <memory>

class QTimer;
class Timing;

// Reads the rows of a list query in slices across turns of the event loop, so that a list of
// a hundred thousand rows fills without freezing the window. Progress is reported per slice.
class ChunkedFill : public QObject
{
    Q_OBJECT

public:
    using RowReader = std::function<ListRow(const QSqlQuery&)>;

    explicit ChunkedFill(const Timing& timing, QObject* parent = nullptr);

    // countSql counts the rows sql returns; both take the same bound values.
    void start(const QSqlDatabase& db, const QString& countSql, const QString& sql, const QVariantList& values,
               RowReader reader);
    bool isRunning() const { return m_query != nullptr; }

signals:
    void progress(int done, int total);
    void finished(const QList<ListRow>& rows);
    void failed(const QString& error);

private:
    void readSlice();

    QTimer* m_timer;
    std::unique_ptr<QSqlQuery> m_query;
    RowReader m_reader;
    QList<ListRow> m_rows;
    int m_total = 0;
};
