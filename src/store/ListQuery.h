#pragma once

#include "common/ChunkedFill.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// The query behind a list: its rows, the count of those rows, and the values both take.
struct ListQuery
{
    QString countSql;
    QString sql;
    QVariantList values;

    // How a ChunkedFill reads the list from the store; failures reach it as SqlUtil::SqlError.
    ChunkedFill::Source fillSource(const QSqlDatabase& db) const;
    // The same without the count, for a caller that counts elsewhere and hands the fill its total.
    ChunkedFill::Source uncountedFillSource(const QSqlDatabase& db) const;
};
