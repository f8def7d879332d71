#pragma once

#include <QString>
#include <QUrl>

namespace WebAddress {
// The address as a web page to open with the system's handler: only a valid http or https address with a
// host, since a stored or configured text must not make the system run anything else. Invalid otherwise.
QUrl webPageUrl(const QString& address);
} // namespace WebAddress
