#include "support/IconvCodePages.h"

#include <memory>
#include <utility>
#include <vector>

// glibc has iconv in libc itself; elsewhere it is a library of its own, or missing (Windows).
#if defined(__GLIBC__) && __has_include(<iconv.h>)
#define VORNIK_GLIBC_ICONV 1
#include <iconv.h>
#endif

namespace {

constexpr char32_t NoCharacter = 0xFFFFFFFF;
constexpr quint32 NoForm = 0xFFFFFFFF;
constexpr char32_t LastCodePoint = 0x10FFFF;

qsizetype fourByteIndex(uchar b1, uchar b2, uchar b3, uchar b4)
{
    return (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
}

// One code page as iconv reads and writes it: the character of every byte sequence, and the bytes of every
// character (big-endian in one number: a character's bytes never start with a zero byte, but for U+0000).
struct Table
{
    std::vector<char32_t> single = std::vector<char32_t>(256, NoCharacter);
    std::vector<char32_t> twoByte = std::vector<char32_t>(126 * 256, NoCharacter); // [(lead - 0x81) * 256 + trail]
    std::vector<char32_t> fourByte; // GB18030 only, by fourByteIndex()
    std::vector<quint32> forms = std::vector<quint32>(LastCodePoint + 1, NoForm);

    // The character of the sequence at `at` and the sequence's length; NoCharacter where it is none.
    std::pair<char32_t, qsizetype> read(QByteArrayView bytes, qsizetype at) const
    {
        const auto b1 = static_cast<uchar>(bytes.at(at));
        if (b1 < 0x81 || b1 == 0xFF)
            return {single[b1], 1};
        if (at + 1 == bytes.size())
            return {NoCharacter, 1};
        const auto b2 = static_cast<uchar>(bytes.at(at + 1));
        if (fourByte.empty() || b2 < 0x30 || b2 > 0x39)
            return {twoByte[(b1 - 0x81) * 256 + b2], 2};
        if (at + 3 >= bytes.size())
            return {NoCharacter, 1};
        const auto b3 = static_cast<uchar>(bytes.at(at + 2));
        const auto b4 = static_cast<uchar>(bytes.at(at + 3));
        if (b3 < 0x81 || b3 == 0xFF || b4 < 0x30 || b4 > 0x39)
            return {NoCharacter, 1};
        return {fourByte[fourByteIndex(b1, b2, b3, b4)], 4};
    }
};

struct Tables
{
    Table gbk;
    Table gb18030;
};

#ifdef VORNIK_GLIBC_ICONV

// What iconv converts the whole input to, as UTF-32LE; empty when it refuses it or leaves some of it.
QByteArray convert(iconv_t cd, const char* input, size_t size)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char output[16];
    char* in = const_cast<char*>(input);
    size_t inLeft = size;
    char* out = output;
    size_t outLeft = sizeof output;
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return QByteArray();
    return QByteArray(output, out - output);
}

// The one character iconv reads from the bytes as a whole; NoCharacter for none, a cut one or more than one.
char32_t readCharacter(iconv_t toUnicode, const char* bytes, size_t size)
{
    const QByteArray utf32 = convert(toUnicode, bytes, size);
    if (utf32.size() != 4)
        return NoCharacter;
    const auto* u = reinterpret_cast<const uchar*>(utf32.constData());
    return char32_t(u[0]) | char32_t(u[1]) << 8 | char32_t(u[2]) << 16 | char32_t(u[3]) << 24;
}

std::optional<Table> readTable(const char* name, bool gb18030)
{
    const iconv_t toUnicode = iconv_open("UTF-32LE", name);
    if (toUnicode == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    const iconv_t fromUnicode = iconv_open(name, "UTF-32LE");
    if (fromUnicode == reinterpret_cast<iconv_t>(-1)) {
        iconv_close(toUnicode);
        return std::nullopt;
    }
    Table table;
    char b[4];
    for (int b1 = 0; b1 < 256; ++b1) {
        b[0] = static_cast<char>(b1);
        table.single[b1] = readCharacter(toUnicode, b, 1);
        if (b1 < 0x81 || b1 == 0xFF)
            continue;
        for (int b2 = 0; b2 < 256; ++b2) {
            b[1] = static_cast<char>(b2);
            table.twoByte[(b1 - 0x81) * 256 + b2] = readCharacter(toUnicode, b, 2);
        }
    }
    if (gb18030) {
        table.fourByte.assign(126 * 10 * 126 * 10, NoCharacter);
        for (int b1 = 0x81; b1 <= 0xFE; ++b1) {
            for (int b2 = 0x30; b2 <= 0x39; ++b2) {
                for (int b3 = 0x81; b3 <= 0xFE; ++b3) {
                    for (int b4 = 0x30; b4 <= 0x39; ++b4) {
                        b[0] = static_cast<char>(b1);
                        b[1] = static_cast<char>(b2);
                        b[2] = static_cast<char>(b3);
                        b[3] = static_cast<char>(b4);
                        table.fourByte[fourByteIndex(b1, b2, b3, b4)] = readCharacter(toUnicode, b, 4);
                    }
                }
            }
        }
    }
    // The bytes iconv writes for each character, where they are one sequence that reads back as it (glibc
    // writes nothing at all for some, the language tags).
    const char32_t last = gb18030 ? LastCodePoint : 0xFFFF;
    for (char32_t c = 0; c <= last; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const char utf32[4]
            = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF), static_cast<char>((c >> 16) & 0xFF), 0};
        const QByteArray bytes = convert(fromUnicode, utf32, 4);
        if (bytes.isEmpty() || table.read(bytes, 0) != std::pair<char32_t, qsizetype>(c, bytes.size()))
            continue;
        quint32 form = 0;
        for (const char byte : bytes)
            form = form << 8 | static_cast<uchar>(byte);
        table.forms[c] = form;
    }
    iconv_close(fromUnicode);
    iconv_close(toUnicode);
    return table;
}

#else

std::optional<Table> readTable(const char*, bool)
{
    return std::nullopt;
}

#endif

// Read once per test program: a few million iconv calls.
const Tables* tables()
{
    static const std::unique_ptr<const Tables> read = []() -> std::unique_ptr<const Tables> {
        std::optional<Table> gbk = readTable("CP936", false);
        std::optional<Table> gb18030 = readTable("GB18030", true);
        if (!gbk || !gb18030)
            return nullptr;
        return std::make_unique<const Tables>(Tables{std::move(*gbk), std::move(*gb18030)});
    }();
    return read.get();
}

const Table* tableFor(unsigned codePage, bool withGb18030)
{
    const Tables* all = tables();
    if (!all)
        return nullptr;
    if (codePage == CodePages::Gbk)
        return &all->gbk;
    if (codePage == CodePages::Gb18030 && withGb18030)
        return &all->gb18030;
    return nullptr;
}

// Two of the look-alikes of Windows' best-fit table for code page 936 (WCTABLE of bestfit936.txt): written
// without a report unless WC_NO_BEST_FIT_CHARS is given.
quint32 bestFit(char32_t c)
{
    switch (c) {
    case 0x00B2: // ² as 2
        return 0x32;
    case 0x0100: // Ā as ā
        return 0xA8A1;
    default:
        return NoForm;
    }
}

void appendForm(QByteArray& bytes, quint32 form)
{
    if (form > 0xFFFF) {
        bytes += static_cast<char>(form >> 24);
        bytes += static_cast<char>(form >> 16);
    }
    if (form > 0xFF)
        bytes += static_cast<char>(form >> 8);
    bytes += static_cast<char>(form);
}

} // namespace

bool IconvCodePages::available()
{
    return tables() != nullptr;
}

std::optional<QString> IconvCodePages::toUtf16(unsigned codePage, unsigned flags, QByteArrayView bytes) const
{
    const Table* table = tableFor(codePage, m_withGb18030);
    // Both code pages take MB_ERR_INVALID_CHARS and no other flag; the call refuses an empty input.
    if (!table || (flags & ~ErrorOnInvalidBytes) != 0 || bytes.isEmpty() || bytes.size() > m_maxLength)
        return std::nullopt;
    QString text;
    for (qsizetype at = 0; at < bytes.size();) {
        const auto [character, length] = table->read(bytes, at);
        if (character == NoCharacter) {
            // Without the flag Windows replaces the sequence its own way; the seam never reads that.
            if ((flags & ErrorOnInvalidBytes) != 0)
                return std::nullopt;
            text += QChar(QChar::ReplacementCharacter);
            ++at;
            continue;
        }
        if (QChar::requiresSurrogates(character)) {
            text += QChar(QChar::highSurrogate(character));
            text += QChar(QChar::lowSurrogate(character));
        } else {
            text += QChar(static_cast<char16_t>(character));
        }
        at += length;
    }
    return text;
}

std::optional<QByteArray> IconvCodePages::fromUtf16(unsigned codePage, unsigned flags, QStringView text,
                                                    bool* usedDefault) const
{
    const Table* table = tableFor(codePage, m_withGb18030);
    const bool gb18030 = codePage == Gb18030;
    // 54936 takes no flag and no lpUsedDefaultChar (ERROR_INVALID_FLAGS, ERROR_INVALID_PARAMETER).
    const unsigned allowed = gb18030 ? 0 : NoBestFit;
    if (!table || (flags & ~allowed) != 0 || (gb18030 && usedDefault) || text.isEmpty() || text.size() > m_maxLength)
        return std::nullopt;
    QByteArray bytes;
    bool defaulted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (gb18030 && QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        } else if (gb18030 && QChar::isSurrogate(c)) {
            // An illegal sequence: U+FFFD's form, as the call documents.
            c = QChar::ReplacementCharacter;
        }
        // Code page 936 takes each half of a surrogate pair on its own: neither has a form.
        quint32 form = QChar::isSurrogate(c) ? NoForm : table->forms[c];
        if (form == NoForm && !gb18030 && (flags & NoBestFit) == 0)
            form = bestFit(c);
        if (form == NoForm) {
            bytes += '?';
            defaulted = true;
            continue;
        }
        appendForm(bytes, form);
    }
    if (usedDefault)
        *usedDefault = defaulted;
    return bytes;
}
