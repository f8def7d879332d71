#include "store/SqlUtil.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

namespace SqlUtil {

QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw SqlError{query.lastError().text(), sql};
    for (const QVariant& v : values) {
        // A null QString would bind as NULL; text columns hold '' for "no value".
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            query.addBindValue(QString(u""_s));
        else
            query.addBindValue(v);
    }
    if (!query.exec())
        throw SqlError{query.lastError().text(), sql};
    return query;
}

QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query = exec(db, sql, values);
    return query.next() ? query.value(0) : QVariant();
}

bool tableExists(const QSqlDatabase& db, const QString& table)
{
    return scalar(db, u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"_s, {table})
        .isValid();
}

bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column)
{
    return scalar(db, u"SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"_s, {table, column})
        .isValid();
}

bool indexExists(const QSqlDatabase& db, const QString& index)
{
    return scalar(db, u"SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"_s, {index})
        .isValid();
}

QString textColumn()
{
    return u"TEXT NOT NULL DEFAULT '' COLLATE NOCASE"_s;
}

QString intColumn(int defaultValue)
{
    return u"INTEGER NOT NULL DEFAULT "_s + QString::number(defaultValue);
}

QString moneyColumn()
{
    return u"REAL NOT NULL DEFAULT 0"_s;
}

} // namespace SqlUtil
