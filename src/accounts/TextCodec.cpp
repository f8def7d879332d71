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

constexpr char StandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr bool isStandardOrder(const char16_t* alphabet)
{
    for (int i = 0; i < AlphabetSize; ++i) {
        if (alphabet[i] != static_cast<char16_t>(StandardAlphabet[i]))
            return false;
    }
    return true;
}

static_assert(isValidAlphabet(Alphabet), "VORNIK_CODEC_ALPHABET must be 64 distinct characters of A-Z a-z 0-9 + /");
// Our own order keeps standard base64 output from being read as a stored password and the other way round.
static_assert(!isStandardOrder(Alphabet), "VORNIK_CODEC_ALPHABET must not be the standard base64 order");

// For each ASCII character of our alphabet, the standard base64 character at the same index; 0 for
// characters outside it.
constexpr std::array<char, 128> makeToStandard()
{
    std::array<char, 128> table{};
    for (int i = 0; i < AlphabetSize; ++i)
        table[Alphabet[i]] = StandardAlphabet[i];
    return table;
}
constexpr std::array<char, 128> ToStandard = makeToStandard();

// The way back: our alphabet's character for each standard one.
constexpr std::array<char16_t, 128> makeFromStandard()
{
    std::array<char16_t, 128> table{};
    for (int i = 0; i < AlphabetSize; ++i)
        table[static_cast<unsigned char>(StandardAlphabet[i])] = Alphabet[i];
    return table;
}
constexpr std::array<char16_t, 128> FromStandard = makeFromStandard();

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
    // Standard base64 without fill characters, each character then put in our alphabet's order.
    const QByteArray standard = bytes.toByteArray().toBase64(QByteArray::OmitTrailingEquals);
    QString text(standard.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < standard.size(); ++i)
        text[i] = QChar(FromStandard[static_cast<unsigned char>(standard.at(i))]);
    return text;
}

QByteArray Decode64(QStringView text)
{
    QByteArray standard;
    standard.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const char mapped = c < ToStandard.size() ? ToStandard[c] : 0;
        if (mapped == 0)
            break;
        standard += mapped;
    }
    // Bits that do not make a whole byte are dropped.
    return QByteArray::fromBase64(standard);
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
