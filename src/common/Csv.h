#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The program's CSV files: read by the custom-list imports, written by the list exports.
//
// Reading: the encoding is detected per file (see read()) or chosen by the seller (CsvEncoding.h); CR LF, LF
// and CR all end a line; every comma separates two fields and a field is the exact text between them, blanks
// included. A field that a spreadsheet put in double quotes (because it holds a comma) is one field, its doubled
// quotes undone; a quote anywhere else is plain text. Quoted fields do not span lines.
//
// Writing: fields joined by commas, lines ended by CR LF, GB18030 (GBK's bytes for every GBK character) or, for
// a spreadsheet outside Chinese Windows, UTF-8 behind a byte-order mark (Excel takes a file without the mark for
// the system's code page). A value holding a comma, a double quote or a line break is put in double quotes with
// its quotes doubled; every other value is written as it is.
namespace Csv {

// A file's lines as read (a final line break does not start another line), and the lines whose bytes the chosen
// encoding cannot read: their text is never used.
struct Text
{
    QString encoding; // Csv::name() of the encoding: "UTF-8", "GBK"...
    QStringList lines;
    QSet<qsizetype> badLines; // indexes into lines
    // The bytes read cleanly (or mostly) but look like another encoding's: the import's preview says so.
    bool looksMisread = false;
};
// UTF-8 or UTF-16 after a byte-order mark. Without one, UTF-8 when more of the lines holding non-ASCII bytes
// are valid UTF-8 than not (many editors save UTF-8 without a mark; GBK text is almost never valid UTF-8),
// otherwise GBK, read as GB18030 so that the program's own files read back whole.
Text read(const QByteArray& bytes);
QStringList fields(const QString& line);
// A line of blanks only, which an import skips.
bool isBlank(const QString& line);

enum class FileEncoding {
    Gbk,
    Utf8WithBom,
};

QString field(const QString& value);
QString line(const QStringList& values);
QByteArray encodeLines(const QList<QStringList>& rows, FileEncoding encoding = FileEncoding::Gbk);

} // namespace Csv
