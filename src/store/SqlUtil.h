#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <exception>

// Small helpers over the store connection. Every value from outside goes in as a bound parameter.
namespace SqlUtil {

// Thrown when a statement fails: message holds the driver's text, statement the statement and its values.
// what() is the message in UTF-8.
struct SqlError : std::exception
{
    SqlError(QString message, QString statement = QString());
    const char* what() const noexcept override { return m_what.constData(); }

    QString message;
    QString statement;

private:
    QByteArray m_what;
};

// Prepares, binds in order and executes; throws SqlError on failure. A forward-only query reads large
// results without keeping every row.
QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {}, bool forwardOnly = false);
// The first column of the first row, or an invalid QVariant when there is no row; throws on failure.
QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

bool tableExists(const QSqlDatabase& db, const QString& table);
bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column);
bool indexExists(const QSqlDatabase& db, const QString& index);

// A number column's value from downloaded or typed text; throws SqlError naming the field when the
// text is empty or not a number.
QVariant wholeNumber(const QString& text, const QString& field);
// A money value, rounded to cents.
QVariant money(const QString& text, const QString& field);

// A money value in its shortest decimal form: "10.5", "14", "13.57".
QString moneyText(double value);

// Matching a text as it is typed: column + containsLike() with containsPattern(text) bound to it finds the rows
// whose column contains the text, letter case aside as in LIKE; "%", "_" and the backslash in it match only themselves.
QString containsLike();
QString containsPattern(const QString& text);

// Declarations of the store's column kinds.
QString textColumn(); // text, '' when an insert omits it, compared without regard to ASCII case
QString intColumn(int defaultValue = 0);
QString moneyColumn();

} // namespace SqlUtil

// A statement prepared once and run many times with new values.
class PreparedStatement
{
public:
    // Throws SqlUtil::SqlError when the statement cannot be prepared.
    PreparedStatement(const QSqlDatabase& db, const QString& sql);
    // Binds the values in order and executes; throws SqlUtil::SqlError naming the statement and its values.
    QSqlQuery& run(const QVariantList& values);

private:
    QSqlQuery m_query;
    QString m_sql;
};
