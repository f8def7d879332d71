#include "BuildSettings.h"
#include "accounts/AccountPassword.h"
#include "accounts/TextCodec.h"
#include "common/Gbk.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace TextCodec;

class TestTextCodec : public QObject
{
    Q_OBJECT

private slots:
    void testAlphabetOrder();
    void testEncodeLengths_data();
    void testEncodeLengths();
    void testDecodeStopsOutsideAlphabet_data();
    void testDecodeStopsOutsideAlphabet();
    void testDesKnownAnswer();
    void testDesNullLastChar_data();
    void testDesNullLastChar();
    void testStoredPassword_data();
    void testStoredPassword();
    void testStoredPasswordKnownAnswer();
    void testAccountKeyText();
};

void TestTextCodec::testAlphabetOrder()
{
    // The 64 indexes 0..63 packed 6 bits each, most significant bit first, encode to the alphabet itself:
    // this pins both the bit order and the character order.
    QByteArray packed;
    quint32 bits = 0;
    int pending = 0;
    for (quint32 index = 0; index < 64; ++index) {
        bits = (bits << 6) | index;
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            packed += static_cast<char>((bits >> pending) & 0xFF);
        }
    }
    const QString alphabet = QString::fromUtf16(BuildSettings::CodecAlphabet);
    QCOMPARE(Encode64(packed), alphabet);
    QCOMPARE(Decode64(alphabet), packed);
    QVERIFY(Encode64(packed) != QString::fromLatin1(packed.toBase64(QByteArray::OmitTrailingEquals)));
}

void TestTextCodec::testEncodeLengths_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("characters");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("1 byte") << QByteArray("\xff", 1) << 2;
    QTest::newRow("2 bytes") << QByteArray("\x00\x80", 2) << 3;
    QTest::newRow("3 bytes") << QByteArray("abc") << 4;
    QTest::newRow("4 bytes, zeros") << QByteArray(4, '\0') << 6;
}

void TestTextCodec::testEncodeLengths()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, characters);
    const QString text = Encode64(bytes);
    QCOMPARE(text.size(), characters);
    QVERIFY(!text.contains(u'='));
    QCOMPARE(Decode64(text), bytes);
}

void TestTextCodec::testDecodeStopsOutsideAlphabet_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    const QString abc = Encode64(QByteArray("abc"));
    QTest::newRow("fill character") << abc + u"="_s + Encode64(QByteArray("xyz")) << QByteArray("abc");
    QTest::newRow("fill after a partial group") << Encode64(QByteArray("a")) + u"=="_s << QByteArray("a");
    QTest::newRow("chinese character") << abc + u"中"_s + abc << QByteArray("abc");
    QTest::newRow("space") << u" "_s + abc << QByteArray();
}

void TestTextCodec::testDecodeStopsOutsideAlphabet()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Decode64(text), bytes);
}

void TestTextCodec::testDesKnownAnswer()
{
    const QByteArray key = QByteArray::fromHex("133457799BBCDFF1");
    const QByteArray plain = QByteArray::fromHex("0123456789ABCDEF");
    const QByteArray cipher = QByteArray::fromHex("85E813540F0AB405");
    const CodecResult<QByteArray> encrypted = DesEncryptText(plain, key);
    QVERIFY(encrypted.ok());
    QCOMPARE(encrypted.value.toHex().toUpper(), cipher.toHex().toUpper());
    // Blocks are independent (no chaining), bytes past the 8th of the key text are not used, and a
    // trailing part of the cipher text shorter than a block is ignored.
    const CodecResult<QByteArray> twoBlocks = DesEncryptText(QByteArray(plain + plain), QByteArray(key + "ignored"));
    QCOMPARE(twoBlocks.value, QByteArray(cipher + cipher));
    QCOMPARE(DesDecryptText(QByteArray(cipher + "xyz"), key), plain);
    // A short key text is extended with zero bytes.
    QCOMPARE(DesEncryptText(plain, QByteArray("\x13\x34", 2)).value,
             DesEncryptText(plain, QByteArray("\x13\x34\0\0\0\0\0\0", 8)).value);
}

void TestTextCodec::testDesNullLastChar_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<bool>("refused");
    QTest::newRow("last byte zero") << QByteArray("abc\0", 4) << true;
    QTest::newRow("only a zero byte") << QByteArray(1, '\0') << true;
    QTest::newRow("zero in the middle") << QByteArray("ab\0c", 4) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestTextCodec::testDesNullLastChar()
{
    QFETCH(QByteArray, plain);
    QFETCH(bool, refused);
    const QByteArray key("12345678");
    const CodecResult<QByteArray> result = DesEncryptText(plain, key);
    QCOMPARE(result.ok(), !refused);
    if (refused) {
        QCOMPARE(result.error, u"Error: the last char is NULL char."_s);
        QCOMPARE(AccountPassword::storedForm(plain, u"shop"_s).error, u"Error: the last char is NULL char."_s);
    } else {
        QCOMPARE(DesDecryptText(result.value, key), plain);
    }
}

void TestTextCodec::testStoredPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("cipherBytes");
    QTest::addColumn<int>("storedLength");
    QTest::newRow("7 bytes") << u"abcdefg"_s << 8 << 11;
    QTest::newRow("8 bytes") << u"abcdefgh"_s << 8 << 11;
    QTest::newRow("9 bytes") << u"abcdefghi"_s << 16 << 22;
    QTest::newRow("trailing spaces kept") << u"pass  "_s << 8 << 11;
    QTest::newRow("leading space kept") << u" pass"_s << 8 << 11;
    // Four Chinese characters are 8 GBK bytes, plus two letters.
    QTest::newRow("chinese, GBK bytes") << u"密码ab中文"_s << 16 << 22;
}

void TestTextCodec::testStoredPassword()
{
    QFETCH(QString, password);
    QFETCH(int, cipherBytes);
    QFETCH(int, storedLength);
    const QString user = u"小店shop"_s;
    const CodecResult<QString> stored = AccountPassword::storedForm(password, user);
    QVERIFY(stored.ok());
    QCOMPARE(stored.value.size(), storedLength);
    QCOMPARE(Decode64(stored.value).size(), cipherBytes);
    QCOMPARE(AccountPassword::readPassword(stored.value, user), password);
    QCOMPARE(AccountPassword::readBytes(stored.value, user), Gbk::encode(password));
    // The stored form is made only of alphabet characters: never a quote.
    const QString alphabet = QString::fromUtf16(BuildSettings::CodecAlphabet);
    for (const QChar ch : stored.value)
        QVERIFY(alphabet.contains(ch));
}

void TestTextCodec::testStoredPasswordKnownAnswer()
{
    // Computed outside the program from the build settings' defaults: the alphabet mapped to standard
    // base64 and decoded to the key's first 8 bytes (919c470eea37f018), the GBK bytes of the password
    // zero-padded and enciphered with "openssl enc -des-ecb -nopad", the cipher in base64 without fill,
    // mapped back to the alphabet. A change of the build settings that would make existing stores
    // unreadable fails here.
    const QString stored = u"ihumz9whZ23"_s;
    QCOMPARE(AccountPassword::storedForm(u"pw-测试"_s, u"青竹小铺"_s).value, stored);
    QCOMPARE(AccountPassword::readPassword(stored, u"any account"_s), u"pw-测试"_s);
}

void TestTextCodec::testAccountKeyText()
{
    const QByteArray first = AccountPassword::AccountKeyText(u"alice"_s);
    const QByteArray second = AccountPassword::AccountKeyText(u"店主bob"_s);
    const QString trailing = QString::fromUtf16(BuildSettings::KeyTrailing);
    QCOMPARE(first.size(), 23 + Encode64(QByteArray("alice")).size() + 32);
    QCOMPARE(first.mid(23, first.size() - 23 - 32), Encode64(QByteArray("alice")).toLatin1());
    QCOMPARE(Gbk::encode(u"店主bob"_s), QByteArray::fromHex("b5ead6f7626f62"));
    QCOMPARE(second.mid(23, second.size() - 23 - 32), Encode64(Gbk::encode(u"店主bob"_s)).toLatin1());
    QVERIFY(first.endsWith(trailing.toLatin1()));
    QCOMPARE(first.left(23), second.left(23));
    // Every account shares the cipher key: a renamed account's stored password stays readable.
    const CodecResult<QString> stored = AccountPassword::storedForm(u"secret"_s, u"alice"_s);
    QCOMPARE(AccountPassword::readPassword(stored.value, u"店主bob"_s), u"secret"_s);
}

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
