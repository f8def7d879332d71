#pragma once

#include <QString>

// A marketplace item number (num_iid): digits only. An id with a dot, a sign or an address's tail
// ("123&spm=x") is no item number, and one bad id fails a whole download request.
namespace ItemNumber {

bool isValid(const QString& text);
// The first run of digits of a damaged stored id ("123&spm=x" → "123"); empty when it has none.
QString mended(const QString& text);

} // namespace ItemNumber
