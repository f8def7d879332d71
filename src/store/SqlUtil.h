#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Small helpers over the store connection. Every value from outside goes in as a bound parameter.
namespace SqlUtil {

// Thrown by exec() when a statement fails; what() is not used, message holds the driver's text.
struct SqlError
{
    QString message;
    QString statement;
};

// Prepares, binds in order and executes; throws SqlError on failure.
QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// The first column of the first row, or an invalid QVariant when there is no row; throws on failure.
QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

bool tableExists(const QSqlDatabase& db, const QString& table);
bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column);
bool indexExists(const QSqlDatabase& db, const QString& index);

// Declarations of the store's column kinds.
QString textColumn();  // text, '' when an insert omits it, compared without regard to ASCII case
QString intColumn(int defaultValue = 0);
QString moneyColumn();

} // namespace SqlUtil
