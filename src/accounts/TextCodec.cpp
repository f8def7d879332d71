#include "accounts/TextCodec.h"

#include "BuildSettings.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <openssl/des.h>

using namespace Qt::StringLiterals;

namespace TextCodec {

namespace {

constexpr int AlphabetSize = 64;
constexpr const char16_t* Alphabet = BuildSettings::CodecAlphabet;

constexpr bool isCodecCharacter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
}

constexpr bool isValidAlphabet(const char16_t* alphabet)
{
    int length = 0;
    while (alphabet[length] != 0)
        ++length;
    if (length != AlphabetSize)
        return false;
    for (int i = 0; i < AlphabetSize; ++i) {
        if (!isCodecCharacter(alphabet[i]))
            return false;
        for (int j = 0; j < i; ++j) {
            if (alphabet[j] == alphabet[i])
                return false;
        }
    }
    return true;
}

constexpr bool isStandardOrder(const char16_t* alphabet)
{
    constexpr char16_t standard[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < AlphabetSize; ++i) {
        if (alphabet[i] != standard[i])
            return false;
    }
    return true;
}

static_assert(isValidAlphabet(Alphabet), "VORNIK_CODEC_ALPHABET must be 64 distinct characters of A-Z a-z 0-9 + /");
// Our own order keeps standard base64 output from being read as a stored password and the other way round.
static_assert(!isStandardOrder(Alphabet), "VORNIK_CODEC_ALPHABET must not be the standard base64 order");

// The alphabet index of each ASCII character, -1 for characters outside the alphabet.
constexpr std::array<signed char, 128> makeIndexTable()
{
    std::array<signed char, 128> table{};
    for (std::size_t c = 0; c < table.size(); ++c)
        table[c] = -1;
    for (int i = 0; i < AlphabetSize; ++i)
        table[Alphabet[i]] = static_cast<signed char>(i);
    return table;
}
constexpr std::array<signed char, 128> IndexTable = makeIndexTable();

constexpr int BlockSize = 8;

DES_key_schedule keySchedule(QByteArrayView keyText)
{
    DES_cblock key{};
    if (!keyText.isEmpty())
        std::memcpy(key, keyText.data(), static_cast<std::size_t>(std::min<qsizetype>(keyText.size(), BlockSize)));
    DES_key_schedule schedule;
    // The key's parity bits are ignored, as FIPS 46-3 allows; every byte value is a usable key byte.
    DES_set_key_unchecked(&key, &schedule);
    return schedule;
}

QByteArray runBlocks(QByteArrayView input, QByteArrayView keyText, int direction)
{
    DES_key_schedule schedule = keySchedule(keyText);
    const qsizetype blocks = input.size() / BlockSize;
    QByteArray output(blocks * BlockSize, '\0');
    for (qsizetype b = 0; b < blocks; ++b) {
        DES_cblock in;
        DES_cblock out;
        std::memcpy(in, input.data() + b * BlockSize, BlockSize);
        DES_ecb_encrypt(&in, &out, &schedule, direction);
        std::memcpy(output.data() + b * BlockSize, out, BlockSize);
    }
    return output;
}

} // namespace

QString Encode64(QByteArrayView bytes)
{
    QString text;
    text.reserve((bytes.size() * 8 + 5) / 6);
    quint32 bits = 0;
    int pending = 0;
    for (const char byte : bytes) {
        bits = (bits << 8) | static_cast<unsigned char>(byte);
        pending += 8;
        while (pending >= 6) {
            pending -= 6;
            text += QChar(Alphabet[(bits >> pending) & 0x3F]);
            bits &= (1u << pending) - 1;
        }
    }
    if (pending > 0)
        text += QChar(Alphabet[(bits << (6 - pending)) & 0x3F]);
    return text;
}

QByteArray Decode64(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 6 / 8);
    quint32 bits = 0;
    int pending = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const int index = c < IndexTable.size() ? IndexTable[c] : -1;
        if (index < 0)
            break;
        bits = (bits << 6) | static_cast<quint32>(index);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            bytes += static_cast<char>((bits >> pending) & 0xFF);
            bits &= (1u << pending) - 1;
        }
    }
    return bytes;
}

QString nullLastCharError()
{
    return u"Error: the last char is NULL char."_s;
}

CodecResult<QByteArray> DesEncryptText(QByteArrayView plain, QByteArrayView keyText)
{
    if (!plain.isEmpty() && plain.back() == '\0')
        return {{}, nullLastCharError()};
    QByteArray padded = plain.toByteArray();
    const qsizetype tail = padded.size() % BlockSize;
    if (tail != 0)
        padded.append(BlockSize - tail, '\0');
    return {runBlocks(padded, keyText, DES_ENCRYPT), {}};
}

QByteArray DesDecryptText(QByteArrayView cipher, QByteArrayView keyText)
{
    QByteArray plain = runBlocks(cipher, keyText, DES_DECRYPT);
    qsizetype end = plain.size();
    while (end > 0 && plain.at(end - 1) == '\0')
        --end;
    plain.truncate(end);
    return plain;
}

} // namespace TextCodec
