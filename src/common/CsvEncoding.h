#pragma once

#include "common/Csv.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The encodings a CSV file that a seller imports may be in, and a file's bytes read in one of them.
//
// A file is detected as UTF-8 or UTF-16 by its byte-order mark, else as UTF-8 when its bytes read as UTF-8
// (see read() in Csv.h), else as GBK. The others never decode with errors often enough to be told apart by
// their bytes alone (Shift-JIS and cp1252 files mostly read cleanly as GB18030): the seller chooses them in
// the import's preview, which shows what the chosen encoding makes of the file.
namespace Csv {

enum class Encoding {
    Utf8,
    Utf8Bom, // UTF-8 behind its byte-order mark; offered instead of Utf8 for a file that has the mark
    Utf16, // LE or BE as the byte-order mark says; offered only for a file that has one
    Gbk, // read as GB18030 (GBK's bytes for every GBK character), as the program writes its own files
    ShiftJis,
    Windows1252,
    Big5,
};

Encoding detect(const QByteArray& bytes);
// The encodings a seller may choose for a file here, in the order the preview lists them: the converters for
// Shift-JIS, Big5 and Windows-1252 are not on every machine (Qt without ICU has none), and the marked
// Unicode forms only fit a file with their mark.
QList<Encoding> choices(const QByteArray& bytes);
bool isAvailable(Encoding encoding);

// The file's lines in that encoding (its byte-order mark left out). A line with bytes the encoding has no
// character for is a bad line, however leniently a converter would read it, and so is one that holds a
// replacement character (U+FFFD).
Text decode(const QByteArray& bytes, Encoding encoding);

// How the preview's selector shows an encoding ("GBK/GB18030", "Shift-JIS (日文)").
QString label(Encoding encoding);
// The short name messages use ("GBK", "UTF-8"); Text::encoding holds it.
QString name(Encoding encoding);

} // namespace Csv
