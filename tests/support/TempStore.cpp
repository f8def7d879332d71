#include "support/TempStore.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

TempStore::TempStore() = default;

QString TempStore::dumpSchemaAndRows(const QSqlDatabase& db)
{
    QStringList lines;
    QSqlQuery schema(u"SELECT type, name, sql FROM sqlite_master ORDER BY type, name"_s, db);
    while (schema.next())
        lines << schema.value(0).toString() + u' ' + schema.value(1).toString() + u": "_s + schema.value(2).toString();
    for (const QString& table : {u"_Parameter"_s, u"_AppKey"_s, u"TB_Groups"_s}) {
        QSqlQuery rows(u"SELECT * FROM "_s + table + u" ORDER BY 1"_s, db);
        while (rows.next()) {
            QStringList values;
            for (int i = 0; i < rows.record().count(); ++i)
                values << rows.value(i).toString();
            lines << table + u": "_s + values.join(u'|');
        }
    }
    return lines.join(u'\n');
}
