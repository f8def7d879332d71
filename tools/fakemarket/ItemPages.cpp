#include "ItemPages.h"

#include "TopParams.h"

using namespace Qt::StringLiterals;

namespace fakemarket {

ItemPages::ItemPages(const Catalogue& catalogue)
    : m_catalogue(catalogue)
{
}

HttpResponse ItemPages::page(const HttpRequest& request) const
{
    const QString id = TopParams::fromRequest(request).value(u"id"_s);
    bool ok = false;
    const qint64 numIid = id.toLongLong(&ok);
    const Item* item = ok ? m_catalogue.findItem(numIid) : nullptr;
    if (!item)
        return HttpResponse::plain(404, u"no such item: "_s + id);
    const QString title = item->title.toHtmlEscaped();
    return HttpResponse::html(
        (u"<!DOCTYPE html><html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"_s
         + u"<title>"_s + title + u"</title></head><body><h1 class=\"item-title\">"_s + title
         + u"</h1><p class=\"item-shop\">"_s + item->nick.toHtmlEscaped() + u"</p><p class=\"item-price\">"_s
         + item->price + u"</p></body></html>"_s)
            .toUtf8());
}

} // namespace fakemarket
