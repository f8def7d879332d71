#pragma once

#include <QSqlDatabase>

class DebugLog;
struct TTBAPP;

// Stores one source item-list answer: the rows of TB_Source and the item facts copied back into the
// source list of TB_URL.
namespace SourceRowWriter {

// Flattens ResponseText into XmlLines and stores its rows in one transaction. On a parse or store
// failure the rows before it stay, the message and the failing statement go to the debug view (also
// while it is hidden), and false is returned.
bool ProcessXML_Source(const QSqlDatabase& db, TTBAPP& app, bool simpleSku, DebugLog& debug);

} // namespace SourceRowWriter
