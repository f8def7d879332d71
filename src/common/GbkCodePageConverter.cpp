#include "common/GbkCodePageConverter.h"

#include <algorithm>

namespace Gbk {

namespace {

constexpr char16_t Replacement = u'\uFFFD';
constexpr char16_t ByteOrderMark = u'\uFEFF';

bool isLeadByte(uchar b)
{
    return b >= 0x81 && b <= 0xFE;
}

bool isTrailByte(uchar b)
{
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// The length of the byte sequence at `at` as the code page reads it: a single byte, a lead byte with its trail
// byte, in GB18030 a lead byte, a digit and two more bytes, or a lead byte alone when the next byte cannot
// follow it (that byte then starts the next sequence).
qsizetype sequenceLength(QByteArrayView bytes, qsizetype at, bool gb18030)
{
    const auto lead = static_cast<uchar>(bytes.at(at));
    if (!isLeadByte(lead) || at + 1 == bytes.size())
        return 1;
    const auto next = static_cast<uchar>(bytes.at(at + 1));
    if (gb18030 && next >= 0x30 && next <= 0x39)
        return std::min<qsizetype>(4, bytes.size() - at);
    return isTrailByte(next) ? 2 : 1;
}

// The end of the last whole byte sequence within the first `limit` bytes; 0 when the first is longer.
qsizetype wholeSequencesWithin(QByteArrayView bytes, qsizetype limit, bool gb18030)
{
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype next = end + sequenceLength(bytes, end, gb18030);
        if (next > limit)
            break;
        end = next;
    }
    return end;
}

// Whether the code page may be given the text as it is. Left to themselves the calls write their own forms
// where ICU writes others: code page 936 one "?" for each half of a surrogate pair (ICU one per character),
// 54936 U+FFFD's four bytes for a lone surrogate (ICU SUB); and ICU writes nothing for U+FEFF in GBK.
bool takenAsIs(QStringView text, bool gbk)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate()) {
            if (gbk && c == ByteOrderMark)
                return false;
            continue;
        }
        if (gbk || !c.isHighSurrogate() || i + 1 == text.size() || !text.at(i + 1).isLowSurrogate())
            return false;
        ++i;
    }
    return true;
}

// The text with ICU's forms for what the code page would otherwise write its own way: "?" (GBK) or SUB
// (GB18030) for a lone surrogate and, in GBK, "?" for a character beyond U+FFFF; nothing for a high surrogate
// that ends the text (a stateless converter waits for its other half) nor, in GBK, for U+FEFF.
QString fitted(QStringView text, bool gbk)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (gbk && c == ByteOrderMark)
            continue;
        if (!c.isSurrogate()) {
            result += c;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 == text.size())
            break;
        const bool pair = c.isHighSurrogate() && text.at(i + 1).isLowSurrogate();
        if (pair && !gbk) {
            result += c;
            result += text.at(i + 1);
        } else {
            result += gbk ? u'?' : u'\x1A';
        }
        if (pair)
            ++i;
    }
    return result;
}

} // namespace

QByteArray CodePageConverter::toGbk(QStringView text, bool* lossy) const
{
    const bool asIs = takenAsIs(text, true);
    QString fittedText;
    if (!asIs) {
        fittedText = fitted(text, true);
        text = fittedText;
    }
    // Without NoBestFit the call writes a look-alike for many characters GBK lacks (Ā as ā, ² as 2) and does
    // not report it: the text would read back as another one, and a password with such a character would be
    // saved as one its owner never typed.
    bool usedDefault = false;
    const std::optional<QByteArray> bytes = fromUtf16(CodePages::Gbk, CodePages::NoBestFit, text, &usedDefault);
    if (lossy)
        *lossy = !asIs || usedDefault || !bytes;
    return bytes.value_or(QByteArray());
}

QString CodePageConverter::fromGbk(QByteArrayView bytes) const
{
    if (std::optional<QString> text = toUtf16(CodePages::Gbk, bytes))
        return *text;
    // Some sequence is no character. A lead byte without its trail byte reads as U+FFFD and the byte after it
    // starts the next sequence; one that ends the bytes is left out, as ICU reads them.
    QString text;
    qsizetype from = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = sequenceLength(bytes, at, false);
        if (length == 2 || !isLeadByte(static_cast<uchar>(bytes.at(at)))) {
            at += length;
            continue;
        }
        readSequences(bytes.sliced(from, at - from), text);
        if (at + 1 < bytes.size())
            text += Replacement;
        from = at = at + 1;
    }
    readSequences(bytes.sliced(from), text);
    return text;
}

void CodePageConverter::readSequences(QByteArrayView bytes, QString& text) const
{
    if (bytes.isEmpty())
        return;
    if (std::optional<QString> read = toUtf16(CodePages::Gbk, bytes)) {
        text += *read;
        return;
    }
    // Halved between sequences until a part reads or is one sequence: few calls where few sequences are bad.
    const qsizetype half
        = std::max(wholeSequencesWithin(bytes, bytes.size() / 2, false), sequenceLength(bytes, 0, false));
    if (half >= bytes.size()) {
        text += Replacement;
        return;
    }
    readSequences(bytes.first(half), text);
    readSequences(bytes.sliced(half), text);
}

std::optional<QString> CodePageConverter::fromGbkStrictly(QByteArrayView bytes) const
{
    return toUtf16(CodePages::Gbk, bytes);
}

QByteArray CodePageConverter::toGb18030(QStringView text) const
{
    QString fittedText;
    if (!takenAsIs(text, false)) {
        fittedText = fitted(text, false);
        text = fittedText;
    }
    // Code page 54936 takes no flag and no report of default characters; every character has a form.
    return fromUtf16(CodePages::Gb18030, 0, text, nullptr).value_or(QByteArray());
}

std::optional<QString> CodePageConverter::fromGb18030(QByteArrayView bytes) const
{
    return toUtf16(CodePages::Gb18030, bytes);
}

std::optional<QString> CodePageConverter::toUtf16(unsigned codePage, QByteArrayView bytes) const
{
    // Errors are always asked for: without them each call replaces bad bytes its own way.
    const bool gb18030 = codePage == CodePages::Gb18030;
    const qsizetype limit = m_pages.maxLength();
    QString text;
    while (!bytes.isEmpty()) {
        qsizetype length = bytes.size();
        if (length > limit)
            length = std::max<qsizetype>(wholeSequencesWithin(bytes, limit, gb18030), 1);
        const std::optional<QString> piece
            = m_pages.toUtf16(codePage, CodePages::ErrorOnInvalidBytes, bytes.first(length));
        if (!piece)
            return std::nullopt;
        text += *piece;
        bytes = bytes.sliced(length);
    }
    return text;
}

std::optional<QByteArray> CodePageConverter::fromUtf16(unsigned codePage, unsigned flags, QStringView text,
                                                       bool* usedDefault) const
{
    const qsizetype limit = m_pages.maxLength();
    QByteArray bytes;
    while (!text.isEmpty()) {
        qsizetype length = std::min(text.size(), limit);
        if (length > 1 && length < text.size() && text.at(length - 1).isHighSurrogate()
            && text.at(length).isLowSurrogate())
            --length;
        bool defaulted = false;
        const std::optional<QByteArray> piece
            = m_pages.fromUtf16(codePage, flags, text.first(length), usedDefault ? &defaulted : nullptr);
        if (!piece)
            return std::nullopt;
        bytes += *piece;
        if (usedDefault && defaulted)
            *usedDefault = true;
        text = text.sliced(length);
    }
    return bytes;
}

} // namespace Gbk
