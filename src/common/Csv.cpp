#include "common/Csv.h"

#include "common/CsvEncoding.h"
#include "common/Gbk.h"

using namespace Qt::StringLiterals;

namespace Csv {

namespace {
// The quoted field that starts at from (a double quote): its value and the position after its closing
// quote, or nothing when the field is not quoted as a whole.
bool readQuoted(const QString& line, qsizetype from, QString& value, qsizetype& end)
{
    QString text;
    qsizetype i = from + 1;
    while (i < line.size()) {
        const QChar c = line.at(i);
        if (c != u'"') {
            text += c;
            ++i;
            continue;
        }
        if (i + 1 < line.size() && line.at(i + 1) == u'"') {
            text += u'"';
            i += 2;
            continue;
        }
        // The closing quote must end the field.
        if (i + 1 < line.size() && line.at(i + 1) != u',')
            return false;
        value = text;
        end = i + 1;
        return true;
    }
    return false;
}
} // namespace

Text read(const QByteArray& bytes)
{
    return decode(bytes, detect(bytes));
}

QStringList fields(const QString& line)
{
    QStringList result;
    qsizetype start = 0;
    while (true) {
        QString value;
        qsizetype end = 0;
        if (start < line.size() && line.at(start) == u'"' && readQuoted(line, start, value, end)) {
            result << value;
        } else {
            end = line.indexOf(u',', start);
            if (end < 0)
                end = line.size();
            result << line.mid(start, end - start);
        }
        if (end >= line.size())
            return result;
        start = end + 1; // past the comma
    }
}

bool isBlank(const QString& line)
{
    for (const QChar c : line) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

QString field(const QString& value)
{
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\r') && !value.contains(u'\n'))
        return value;
    QString quoted = value;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

QString line(const QStringList& values)
{
    QString text;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += u',';
        text += field(values.at(i));
    }
    return text;
}

QByteArray encodeLines(const QList<QStringList>& rows, FileEncoding encoding)
{
    QString text;
    for (const QStringList& row : rows)
        text += line(row) + u"\r\n"_s;
    if (encoding == FileEncoding::Utf8WithBom)
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return Gbk::encodeGb18030(text);
}

} // namespace Csv
