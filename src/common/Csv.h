#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The program's CSV files: read by the custom-list imports, written by the list exports.
//
// Reading: a file is GBK unless it begins with a UTF-8 byte-order mark; CR LF, LF and CR all end a line;
// every comma separates two fields and a field is the exact text between them, blanks included. A field
// that a spreadsheet put in double quotes (because it holds a comma) is one field, its doubled quotes
// undone; a quote anywhere else is plain text. Quoted fields do not span lines.
//
// Writing: fields joined by commas, lines ended by CR LF, GBK. A value holding a comma, a double quote or a
// line break is put in double quotes with its quotes doubled; every other value is written as it is.
namespace Csv {

QString decode(const QByteArray& bytes);
// The lines of a text; a final line break does not start another line.
QStringList lines(const QString& text);
QStringList fields(const QString& line);

QString field(const QString& value);
QString line(const QStringList& values);
QByteArray encodeLines(const QList<QStringList>& rows);

} // namespace Csv
