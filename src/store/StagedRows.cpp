#include "store/StagedRows.h"

#include "store/SqlUtil.h"

using namespace Qt::StringLiterals;

StagedRows::StagedRows(QSqlDatabase db, QString table, QStringList columns)
    : m_db(std::move(db))
    , m_table(std::move(table))
    , m_columns(std::move(columns))
{
}

QString StagedRows::stage() const
{
    return u"temp."_s + m_table + u"_Stage"_s;
}

void StagedRows::begin()
{
    // The table's own definition, so that the staged rows meet the same column rules (kinds, defaults,
    // NOT NULL, letter case in comparisons) as the rows they will replace.
    const QString definition
        = SqlUtil::scalar(m_db, u"SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?"_s, {m_table})
              .toString();
    const qsizetype columns = definition.indexOf(u'(');
    if (columns < 0)
        throw SqlUtil::SqlError(u"no such table: "_s + m_table);
    SqlUtil::exec(m_db, u"CREATE TEMP TABLE IF NOT EXISTS "_s + m_table + u"_Stage "_s + definition.mid(columns));
    SqlUtil::exec(m_db, u"DELETE FROM "_s + stage());
}

QString StagedRows::insertSql() const
{
    QStringList marks;
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        marks << u"?"_s;
    return u"INSERT INTO "_s + stage() + u" ("_s + m_columns.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s)
        + u')';
}

void StagedRows::replace(const QString& where, const QVariantList& values) const
{
    SqlUtil::exec(m_db, u"DELETE FROM main."_s + m_table + (where.isEmpty() ? QString() : u" WHERE "_s + where),
                  values);
    const QString columns = m_columns.join(u", "_s);
    // In staging order, so that the rows keep the order of the answers.
    SqlUtil::exec(m_db,
                  u"INSERT INTO main."_s + m_table + u" ("_s + columns + u") SELECT "_s + columns + u" FROM "_s
                      + stage() + u" ORDER BY rowid"_s);
    discard();
}

void StagedRows::discard() const noexcept
{
    try {
        SqlUtil::exec(m_db, u"DELETE FROM "_s + stage());
    } catch (const std::exception&) {
        // Nothing staged, or the store is failing: begin() starts from an empty table anyway.
    }
}
