#include "store/ListQuery.h"

#include "store/SqlUtil.h"

ChunkedFill::Source ListQuery::fillSource(const QSqlDatabase& db) const
{
    ChunkedFill::Source source = uncountedFillSource(db);
    source.count = [db, query = *this] { return SqlUtil::scalar(db, query.countSql, query.values).toInt(); };
    return source;
}

ChunkedFill::Source ListQuery::uncountedFillSource(const QSqlDatabase& db) const
{
    return {{}, [db, query = *this] { return SqlUtil::exec(db, query.sql, query.values, true); }};
}
