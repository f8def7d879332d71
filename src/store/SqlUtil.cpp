#include "store/SqlUtil.h"

#include <QSqlError>

#include <cmath>

using namespace Qt::StringLiterals;

namespace SqlUtil {

SqlError::SqlError(QString message, QString statement)
    : message(std::move(message))
    , statement(std::move(statement))
    , m_what(this->message.toUtf8())
{
}

namespace {
void bindAll(QSqlQuery& query, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        // A null QString would bind as NULL; text columns hold '' for "no value".
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            query.bindValue(i, QString(u""_s));
        else
            query.bindValue(i, v);
    }
}

QString describe(const QString& sql, const QVariantList& values)
{
    QStringList texts;
    for (const QVariant& v : values)
        texts << v.toString();
    return values.isEmpty() ? sql : sql + u" ["_s + texts.join(u" | "_s) + u']';
}
} // namespace

QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values, bool forwardOnly)
{
    QSqlQuery query(db);
    query.setForwardOnly(forwardOnly);
    if (!query.prepare(sql))
        throw SqlError{query.lastError().text(), sql};
    bindAll(query, values);
    if (!query.exec())
        throw SqlError{query.lastError().text(), describe(sql, values)};
    return query;
}

QVariant wholeNumber(const QString& text, const QString& field)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw SqlError(field + u" is not a whole number: \""_s + text + u'"');
    return value;
}

QVariant money(const QString& text, const QString& field)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw SqlError(field + u" is not a number: \""_s + text + u'"');
    return std::round(value * 100.0) / 100.0;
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
    return scalar(db, u"SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"_s, {table, column}).isValid();
}

bool indexExists(const QSqlDatabase& db, const QString& index)
{
    return scalar(db, u"SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"_s, {index})
        .isValid();
}

QString containsLike()
{
    return u" LIKE ? ESCAPE '\\'"_s;
}

QString containsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'%';
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    escaped += u'%';
    return escaped;
}

QString moneyText(double value)
{
    // Beyond whole cents a 64-bit count can hold exactly (only in a store written before the limits):
    // the value as it is, never a wrapped-around negative.
    constexpr double ExactCents = 1e15;
    if (!std::isfinite(value) || std::fabs(value) >= ExactCents)
        return QString::number(value, 'f', 0);
    // Whole cents, written by hand: this runs for every row of a list.
    const qint64 cents = std::llround(value * 100.0);
    const qint64 whole = std::llabs(cents) / 100;
    const int fraction = static_cast<int>(std::llabs(cents) % 100);
    QString text = QString::number(whole);
    if (cents < 0)
        text.prepend(u'-');
    if (fraction != 0) {
        text += u'.';
        text += QChar(u'0' + fraction / 10);
        if (fraction % 10 != 0)
            text += QChar(u'0' + fraction % 10);
    }
    return text;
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

PreparedStatement::PreparedStatement(const QSqlDatabase& db, const QString& sql)
    : m_query(db)
    , m_sql(sql)
{
    if (!m_query.prepare(sql))
        throw SqlUtil::SqlError{m_query.lastError().text(), sql};
}

QSqlQuery& PreparedStatement::run(const QVariantList& values)
{
    SqlUtil::bindAll(m_query, values);
    if (!m_query.exec())
        throw SqlUtil::SqlError{m_query.lastError().text(), SqlUtil::describe(m_sql, values)};
    return m_query;
}
