#pragma once

#include "HttpMessage.h"

#include <QString>

namespace fakemarket {

// The maker's tips page, /VNKTIPS.asp: a fixed GBK text whose first line is the tip the program scrolls in
// its status bar, the lines after it the update log, with "<BR>" where the log breaks its lines.
namespace TipsPage {

QString text();
HttpResponse page(const HttpRequest& request);

} // namespace TipsPage

} // namespace fakemarket
