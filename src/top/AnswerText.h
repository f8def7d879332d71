#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text of a TOP answer, read in the charset the answer declares: the charset of its Content-Type,
// else the encoding of its XML declaration, else UTF-8.
namespace AnswerText {

// The charset name an answer declares; empty when it declares none.
QString declaredCharset(const QByteArray& body, const QString& contentType);

// The decoded text, or nothing when the charset is unknown or the bytes are not valid in it (*error then
// says why). A text with replacement characters is never returned.
std::optional<QString> decode(const QByteArray& body, const QString& contentType, QString* error);

} // namespace AnswerText
