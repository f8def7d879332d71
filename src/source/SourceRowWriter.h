#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Stores one source item-list answer: its SKU rows, and the item facts copied back into the source list
// of TB_URL.
namespace SourceRowWriter {

// The TB_Source columns a download writes, in the order of ItemRows::storedValues().
const QStringList& columns();

// Flattens the answer and stores its rows through insertSql (an insert of columns(), into the staged
// rows of a download) and the item facts, in one transaction. Throws FlattenXml::XmlError for an answer
// it cannot read and SqlUtil::SqlError for a value or statement that fails; a failing answer stores
// nothing.
void ProcessXML_Source(const QSqlDatabase& db, const QString& answer, bool simpleSku, const QString& insertSql);

} // namespace SourceRowWriter
