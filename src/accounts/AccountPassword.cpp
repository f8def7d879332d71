#include "accounts/AccountPassword.h"

#include "BuildSettings.h"
#include "common/Gbk.h"

#include <QStringView>

namespace AccountPassword {

namespace {

constexpr int lengthOf(const char16_t* text)
{
    int length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

constexpr bool allInAlphabet(const char16_t* text)
{
    for (int i = 0; text[i] != 0; ++i) {
        bool found = false;
        for (int j = 0; BuildSettings::CodecAlphabet[j] != 0; ++j)
            found = found || BuildSettings::CodecAlphabet[j] == text[i];
        if (!found)
            return false;
    }
    return true;
}

constexpr int LeadingTextLength = lengthOf(BuildSettings::KeyFragment1) + lengthOf(BuildSettings::KeyFragment2)
    + lengthOf(BuildSettings::KeyFragment3) + lengthOf(BuildSettings::KeyFragment4);

// 31 characters carry 186 bits: 23 whole bytes, far more than the 8 the cipher takes.
static_assert(LeadingTextLength == 31, "VORNIK_KEY_FRAGMENT1..4 must join to 31 characters");
static_assert(allInAlphabet(BuildSettings::KeyFragment1) && allInAlphabet(BuildSettings::KeyFragment2)
                  && allInAlphabet(BuildSettings::KeyFragment3) && allInAlphabet(BuildSettings::KeyFragment4),
              "VORNIK_KEY_FRAGMENT1..4 must be made of VORNIK_CODEC_ALPHABET characters");
static_assert(lengthOf(BuildSettings::KeyTrailing) == 32, "VORNIK_KEY_TRAILING must be 32 characters");

QByteArray leadingKeyPiece()
{
    const QString text = QString::fromUtf16(BuildSettings::KeyFragment1)
        + QString::fromUtf16(BuildSettings::KeyFragment2) + QString::fromUtf16(BuildSettings::KeyFragment3)
        + QString::fromUtf16(BuildSettings::KeyFragment4);
    return TextCodec::Decode64(text);
}

} // namespace

QByteArray AccountKeyText(const QString& userName)
{
    return leadingKeyPiece() + TextCodec::Encode64(Gbk::encode(userName)).toLatin1()
        + QString::fromUtf16(BuildSettings::KeyTrailing).toLatin1();
}

CodecResult<QString> storedForm(const QByteArray& password, const QString& userName)
{
    const CodecResult<QByteArray> cipher = TextCodec::DesEncryptText(password, AccountKeyText(userName));
    if (!cipher.ok())
        return {{}, cipher.error};
    return {TextCodec::Encode64(cipher.value), {}};
}

CodecResult<QString> storedForm(const QString& password, const QString& userName)
{
    return storedForm(Gbk::encode(password), userName);
}

QByteArray readBytes(const QString& stored, const QString& userName)
{
    return TextCodec::DesDecryptText(TextCodec::Decode64(stored), AccountKeyText(userName));
}

QString readPassword(const QString& stored, const QString& userName)
{
    return Gbk::decode(readBytes(stored, userName));
}

} // namespace AccountPassword
