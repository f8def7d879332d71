#pragma once

#include <QString>

// A marketplace item number (num_iid): digits only. An id with a dot, a sign or an address's tail
// ("123&spm=x") is no item number, and one bad id fails a whole download request.
namespace ItemNumber {

bool isValid(const QString& text);
// A damaged stored id cut to the item number it starts with: "123&spm=x", "123#detail", "123 " → "123",
// full-width digits as digits; empty when it does not start with one ("a1z10&id=456") or the digits go on
// as something else ("5.6789E+11" is a number Excel wrote, not an id).
QString mended(const QString& text);

} // namespace ItemNumber
