#include "common/CsvEncoding.h"

#include "common/CodePages.h"
#include "common/Gbk.h"
#include "common/GbkIcuConverter.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace Csv {

namespace {
const QByteArray Utf8Bom("\xEF\xBB\xBF");
const QByteArray Utf16LeBom("\xFF\xFE");
const QByteArray Utf16BeBom("\xFE\xFF");

// Fewer characters than this never make a text look misread: a name or two of rare characters is real text.
constexpr int MisreadMinimum = 3;

// A decoder that reads bytes wholly or not at all.
using StrictDecoder = std::function<std::optional<QString>(QByteArrayView)>;

// The lines of bytes or of a text: CR LF, LF and CR each end one; a final one starts no other. CR and LF
// never occur inside a character of the byte encodings read here (UTF-8, GBK, Shift-JIS, Big5 and cp1252
// take neither as a trail byte), so a file's bytes split as its text does.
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

bool hasUtf16Bom(QByteArrayView bytes)
{
    return bytes.startsWith(Utf16LeBom) || bytes.startsWith(Utf16BeBom);
}

// The converters of the encodings beyond Unicode and GBK: ICU's through Qt where Qt has ICU, else the
// system's code pages (Windows), as the GBK seam does.
struct Legacy
{
    const char* icuName;
    unsigned codePage;
    QByteArray sample; // one character each way tells whether a converter works
    QString sampleText;
};

Legacy legacyOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::ShiftJis:
        return {"Shift_JIS", 932, QByteArray("\x82\xA0\x93\xFA"), u"あ日"_s};
    case Encoding::Big5:
        return {"Big5", 950, QByteArray("\xA4\xA4\xA4\xE5"), u"中文"_s};
    case Encoding::Windows1252:
        return {"windows-1252", 1252, QByteArray("caf\xE9\x80"), u"café€"_s};
    default:
        return {nullptr, 0, {}, {}};
    }
}

std::optional<QString> decodeCodePage(const CodePages& pages, unsigned codePage, QByteArrayView bytes)
{
    // The calls take no empty input and count in int.
    if (bytes.isEmpty())
        return QString();
    if (bytes.size() > pages.maxLength())
        return std::nullopt;
    return pages.toUtf16(codePage, CodePages::ErrorOnInvalidBytes, bytes);
}

// The strict decoder of a legacy encoding on this machine; none when neither back-end converts it.
StrictDecoder legacyDecoder(Encoding encoding)
{
    const Legacy legacy = legacyOf(encoding);
    if (!legacy.icuName)
        return {};
    if (QStringDecoder(legacy.icuName).isValid()
        && Gbk::decodeStrictly(legacy.icuName, legacy.sample) == legacy.sampleText) {
        const char* name = legacy.icuName;
        return [name](QByteArrayView bytes) { return Gbk::decodeStrictly(name, bytes); };
    }
    const CodePages* pages = CodePages::system();
    if (pages && decodeCodePage(*pages, legacy.codePage, legacy.sample) == legacy.sampleText) {
        const unsigned codePage = legacy.codePage;
        return [pages, codePage](QByteArrayView bytes) { return decodeCodePage(*pages, codePage, bytes); };
    }
    return {};
}

// Which back-end converts each legacy encoding is found once: the machine does not change while it runs.
const StrictDecoder& cachedLegacyDecoder(Encoding encoding)
{
    static const StrictDecoder shiftJis = legacyDecoder(Encoding::ShiftJis);
    static const StrictDecoder big5 = legacyDecoder(Encoding::Big5);
    static const StrictDecoder windows1252 = legacyDecoder(Encoding::Windows1252);
    static const StrictDecoder none;
    switch (encoding) {
    case Encoding::ShiftJis:
        return shiftJis;
    case Encoding::Big5:
        return big5;
    case Encoding::Windows1252:
        return windows1252;
    default:
        return none;
    }
}

// A byte encoding's text: the whole file at once, and only a file with bytes it cannot read line by line, so
// that the bad lines are known and the others kept.
Text decodeLines(QByteArrayView content, const StrictDecoder& decode)
{
    Text text;
    if (std::optional<QString> whole = decode(content)) {
        text.lines = textLines(*whole);
        return text;
    }
    const QList<QByteArrayView> lines = splitLines(content);
    text.lines.reserve(lines.size());
    for (QByteArrayView line : lines) {
        const std::optional<QString> decoded = decode(line);
        if (!decoded)
            text.badLines.insert(text.lines.size());
        text.lines << decoded.value_or(QString());
    }
    return text;
}

// UTF-16 as its byte-order mark says, little-endian (Windows' "Unicode") without one. A lone surrogate makes
// its line bad, and so does an odd byte at the end: half a character.
Text decodeUtf16(QByteArrayView content)
{
    const bool bigEndian = content.startsWith(Utf16BeBom);
    if (hasUtf16Bom(content))
        content = content.sliced(2);
    const qsizetype units = content.size() / 2;
    QString whole(units, Qt::Uninitialized);
    QChar* out = whole.data();
    const auto* p = reinterpret_cast<const uchar*>(content.data());
    for (qsizetype i = 0; i < units; ++i)
        out[i] = QChar(bigEndian ? qFromBigEndian<quint16>(p + 2 * i) : qFromLittleEndian<quint16>(p + 2 * i));
    Text text;
    text.lines = textLines(whole);
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        if (!QStringView(text.lines.at(i)).isValidUtf16()) {
            text.badLines.insert(i);
            text.lines[i].clear();
        }
    }
    if (content.size() % 2 != 0) {
        if (text.lines.isEmpty() || whole.endsWith(u'\n') || whole.endsWith(u'\r'))
            text.lines << QString();
        text.badLines.insert(text.lines.size() - 1);
        text.lines.last().clear();
    }
    return text;
}

// Shift-JIS (or any text with Japanese kana) read as GBK gives characters of GBK's extensions almost only:
// GB2312's area (lead and trail bytes 0xA1 and above) holds every common Chinese character. Four-byte
// GB18030 forms are the program's own files' characters beyond GBK and count for neither.
bool readsLikeOtherThanGbk(QByteArrayView bytes)
{
    int common = 0;
    int rare = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes.at(i));
        if (lead < 0x81)
            continue;
        const auto trail = static_cast<unsigned char>(bytes.at(i + 1));
        if (trail >= 0x30 && trail <= 0x39) {
            i += 3;
            continue;
        }
        ++(lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 ? common : rare);
        ++i;
    }
    return rare >= MisreadMinimum && rare > common;
}

// GBK or Big5 read as Shift-JIS fall apart into half-width katakana, which Japanese text rarely uses alone.
bool readsLikeOtherThanShiftJis(const QStringList& lines)
{
    int halfWidthKana = 0;
    int otherNonAscii = 0;
    for (const QString& line : lines) {
        for (const QChar c : line) {
            if (c.unicode() < 0x80)
                continue;
            ++(c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F ? halfWidthKana : otherNonAscii);
        }
    }
    return halfWidthKana >= MisreadMinimum && halfWidthKana > otherNonAscii;
}

// A replacement character is what some earlier conversion made of bytes it could not read: the text it stands
// in is lost, so its line is as bad as one this reading could not read.
void markReplaced(Text& text)
{
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        if (text.lines.at(i).contains(QChar::ReplacementCharacter)) {
            text.badLines.insert(i);
            text.lines[i].clear();
        }
    }
}

bool isUnicode(Encoding encoding)
{
    return encoding == Encoding::Utf8 || encoding == Encoding::Utf8Bom || encoding == Encoding::Utf16;
}
} // namespace

Encoding detect(const QByteArray& bytes)
{
    const QByteArrayView content(bytes);
    if (content.startsWith(Utf8Bom))
        return Encoding::Utf8Bom;
    if (hasUtf16Bom(content))
        return Encoding::Utf16;
    if (isUtf8(content)) {
        // Plain ASCII reads the same either way.
        return isAscii(content) ? Encoding::Gbk : Encoding::Utf8;
    }
    // Some bytes are not UTF-8: a UTF-8 file with a damaged line, or (far more likely) GBK.
    int validUtf8 = 0;
    int otherwise = 0;
    for (QByteArrayView line : splitLines(content)) {
        if (!isAscii(line))
            ++(isUtf8(line) ? validUtf8 : otherwise);
    }
    return validUtf8 > otherwise ? Encoding::Utf8 : Encoding::Gbk;
}

bool isAvailable(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
    case Encoding::Utf16:
        return true;
    case Encoding::Gbk:
        return Gbk::isAvailable();
    default:
        return bool(cachedLegacyDecoder(encoding));
    }
}

QList<Encoding> choices(const QByteArray& bytes)
{
    QList<Encoding> result;
    result << (bytes.startsWith(Utf8Bom) ? Encoding::Utf8Bom : Encoding::Utf8);
    if (hasUtf16Bom(bytes))
        result << Encoding::Utf16;
    for (Encoding encoding : {Encoding::Gbk, Encoding::ShiftJis, Encoding::Windows1252, Encoding::Big5}) {
        if (isAvailable(encoding))
            result << encoding;
    }
    return result;
}

Text decode(const QByteArray& bytes, Encoding encoding)
{
    QByteArrayView content(bytes);
    Text text;
    switch (encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        if (content.startsWith(Utf8Bom))
            content = content.sliced(Utf8Bom.size());
        text = decodeLines(content, decodeUtf8);
        break;
    case Encoding::Utf16:
        text = decodeUtf16(content);
        break;
    case Encoding::Gbk:
        text = decodeLines(content, [](QByteArrayView line) { return Gbk::decodeStrict(line); });
        text.looksMisread = readsLikeOtherThanGbk(content);
        break;
    default:
        if (const StrictDecoder& decoder = cachedLegacyDecoder(encoding)) {
            text = decodeLines(content, decoder);
        } else {
            // Not offered here; should a caller ask anyway, nothing of the file is taken for text.
            const qsizetype count = splitLines(content).size();
            for (qsizetype i = 0; i < count; ++i) {
                text.badLines.insert(i);
                text.lines << QString();
            }
        }
        if (encoding == Encoding::ShiftJis)
            text.looksMisread = readsLikeOtherThanShiftJis(text.lines);
        break;
    }
    markReplaced(text);
    // Bytes that are all UTF-8, non-ASCII among them, are UTF-8: no other encoding's text is that by chance.
    if (!isUnicode(encoding) && !isAscii(content) && isUtf8(content))
        text.looksMisread = true;
    text.encoding = name(encoding);
    return text;
}

QString label(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return u"UTF-8"_s;
    case Encoding::Utf8Bom:
        return u"UTF-8 (带BOM)"_s;
    case Encoding::Utf16:
        return u"UTF-16"_s;
    case Encoding::Gbk:
        return u"GBK/GB18030"_s;
    case Encoding::ShiftJis:
        return u"Shift-JIS (日文)"_s;
    case Encoding::Windows1252:
        return u"Windows-1252 (西文)"_s;
    case Encoding::Big5:
        return u"Big5 (繁体中文)"_s;
    }
    return QString();
}

QString name(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return u"UTF-8"_s;
    case Encoding::Utf16:
        return u"UTF-16"_s;
    case Encoding::Gbk:
        return u"GBK"_s;
    case Encoding::ShiftJis:
        return u"Shift-JIS"_s;
    case Encoding::Windows1252:
        return u"Windows-1252"_s;
    case Encoding::Big5:
        return u"Big5"_s;
    }
    return QString();
}

} // namespace Csv
