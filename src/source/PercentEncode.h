#pragma once

#include <QString>

namespace FormEncoding {

// Percent-encoding of a text for a form body, byte by byte over its GBK bytes: letters, digits and
// !$'()*-.@_ stay, a space becomes "+", every other byte becomes "%XX" (capital hex digits).
QString PercentEncode(const QString& text);

} // namespace FormEncoding
