#pragma once

#include "accounts/TextCodec.h"

#include <QByteArray>
#include <QString>

// The stored form of a shop account's password: the password's GBK bytes enciphered by DesEncryptText
// under the account's key text, then Encode64. The login flow reads it back only to fill the login page.
namespace AccountPassword {

// The leading key piece (Decode64 of the build's four key fragments), the Encode64 text of the user
// name's GBK bytes and the build's trailing key piece. Only the first 8 bytes key the cipher, and they
// come from the leading piece: a renamed account's stored password stays readable.
QByteArray AccountKeyText(const QString& userName);

// The stored form of password bytes, or the cipher's error.
CodecResult<QString> storedForm(const QByteArray& password, const QString& userName);
// The stored form of a typed password (its GBK bytes, not trimmed).
CodecResult<QString> storedForm(const QString& password, const QString& userName);

// The password bytes a stored form holds. A wrong key gives wrong bytes, not an error.
QByteArray readBytes(const QString& stored, const QString& userName);
// The same as text.
QString readPassword(const QString& stored, const QString& userName);

} // namespace AccountPassword
