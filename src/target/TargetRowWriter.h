#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Stores one answer of a target download: the own shop's SKU rows, as the source rows are read.
namespace TargetRowWriter {

// The TB_Object columns the downloads write, in the order of ItemRows::storedValues().
const QStringList& columns();

// The download by merchant code: every row takes the current account as its UserID. One transaction;
// throws FlattenXml::XmlError or SqlUtil::SqlError, and then nothing of the answer is stored.
void ProcessXML_Object(const QSqlDatabase& db, const QString& answer, bool simpleSku, const QString& account,
                       const QString& insertSql);

// The download by the target item list: every row takes its item's seller nick, which must be the current
// account (ASCII letter case aside), and the item facts flow back into the target list of TB_URL (with
// noOuterId, an empty main merchant code instead of the item's). One transaction; throws JobRefusal with
// the mismatch warning when an item belongs to another seller, and then nothing of the answer is stored.
// Returns the seller nick last read (empty for an answer without items).
QString ProcessXML_Object3(const QSqlDatabase& db, const QString& answer, bool simpleSku, const QString& account,
                           bool noOuterId, const QString& insertSql);

QString sellerMismatchWarning();

} // namespace TargetRowWriter
