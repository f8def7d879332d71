#include "common/Csv.h"

#include "common/Gbk.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace Csv {

namespace {
const QByteArray Utf8Bom("\xEF\xBB\xBF");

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

namespace {
// The lines of bytes or of a text: CR LF, LF and CR each end one; a final one starts no other. CR and LF
// never occur inside a UTF-8 or GBK character, so a file's bytes split as its text does.
template<typename View>
QList<View> splitLines(View text)
{
    QList<View> result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        result << text.sliced(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        result << text.sliced(start);
    return result;
}

QList<QByteArrayView> byteLines(QByteArrayView bytes)
{
    return splitLines(bytes);
}

QStringList textLines(const QString& text)
{
    QStringList result;
    for (QStringView line : splitLines(QStringView(text)))
        result << line.toString();
    return result;
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether bytes are well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate,
// nothing above U+10FFFF. Checked without decoding, as every line of a GBK file is checked once.
bool isUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80; // the range of the byte after the lead
        unsigned char high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += length;
    }
    return true;
}

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    if (!isUtf8(bytes))
        return std::nullopt;
    return QString::fromUtf8(bytes);
}
} // namespace

Text read(const QByteArray& bytes)
{
    Text text;
    QByteArrayView content(bytes);
    bool utf8 = content.startsWith(Utf8Bom);
    if (utf8)
        content = content.sliced(Utf8Bom.size());
    std::optional<QString> whole;
    if (utf8) {
        whole = decodeUtf8(content);
    } else if ((whole = decodeUtf8(content))) {
        // Plain ASCII reads the same either way.
        utf8 = !isAscii(content);
        if (!utf8)
            whole.reset();
    } else {
        // Some bytes are not UTF-8: a UTF-8 file with a damaged line, or (far more likely) GBK.
        int validUtf8 = 0;
        int otherwise = 0;
        for (QByteArrayView line : byteLines(content)) {
            if (!isAscii(line))
                ++(isUtf8(line) ? validUtf8 : otherwise);
        }
        utf8 = validUtf8 > otherwise;
    }
    text.encoding = utf8 ? u"UTF-8"_s : u"GBK"_s;
    if (!utf8)
        whole = Gbk::decodeStrict(content);
    if (whole) {
        text.lines = textLines(*whole);
        return text;
    }
    // Only a file with bytes its encoding cannot read is decoded line by line.
    const QList<QByteArrayView> lines = byteLines(content);
    text.lines.reserve(lines.size());
    for (QByteArrayView line : lines) {
        const std::optional<QString> decoded = utf8 ? decodeUtf8(line) : Gbk::decodeStrict(line);
        if (!decoded)
            text.badLines.insert(text.lines.size());
        text.lines << decoded.value_or(QString());
    }
    return text;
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

QByteArray encodeLines(const QList<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows)
        text += line(row) + u"\r\n"_s;
    return Gbk::encodeGb18030(text);
}

} // namespace Csv
