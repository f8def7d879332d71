#include "StorefrontPages.h"

#include "TopParams.h"

#include "common/Gbk.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace fakemarket {

namespace {

constexpr char FormCharset[] = "GBK";

QString pageStart(const Shop& shop)
{
    return u"<!DOCTYPE html><html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"_s
        + u"<title>"_s + shop.nick.toHtmlEscaped() + u" - 店内搜索</title></head><body>"_s;
}

// The first of the names the form carries, whatever its value.
QString formValue(const QMap<QString, QString>& form, const QStringList& names)
{
    for (const QString& name : names) {
        const auto value = form.constFind(name);
        if (value != form.cend())
            return value.value();
    }
    return QString();
}

} // namespace

StorefrontPages::StorefrontPages(const Catalogue& catalogue, std::function<QString()> baseUrl)
    : m_catalogue(catalogue)
    , m_baseUrl(std::move(baseUrl))
{
}

HttpResponse StorefrontPages::search(const HttpRequest& request)
{
    LoggedRequest logged;
    logged.path = request.path;
    logged.httpMethod = QString::fromLatin1(request.method);
    logged.params = TopParams::fromRequest(request, FormCharset);
    logged.body = request.body;
    m_log.append(logged);

    // "/shop/PATH/" or "/shop/PATH/search.htm".
    const QStringList parts = request.path.split(u'/');
    const Shop* shop = parts.size() == 4 ? m_catalogue.findStorefront(parts.at(2)) : nullptr;
    if (!shop || !(parts.at(3).isEmpty() || parts.at(3) == u"search.htm"_s))
        return HttpResponse::plain(404, u"no such page: "_s + request.path);

    const Result result = find(*shop, logged.params);
    const QString page = shop->storefront.layout == Storefront::Layout::OldStyle ? oldStylePage(*shop, result)
                                                                                 : newStylePage(*shop, result);
    HttpResponse response = HttpResponse::html(Gbk::encode(page));
    response.contentType = "text/html; charset=GBK";
    return response;
}

StorefrontPages::Result StorefrontPages::find(const Shop& shop, const QMap<QString, QString>& form)
{
    // The old-style form names its fields searchWord and pageNum, the new-style ones keyword and pageNo; a
    // storefront takes either. Its script sends the keyword "null" when the box is left empty.
    QString keyword = formValue(form, {u"keyword"_s, u"searchWord"_s}).trimmed();
    if (keyword == u"null"_s)
        keyword.clear();
    bool ok = false;
    const int page = formValue(form, {u"pageNo"_s, u"pageNum"_s}).trimmed().toInt(&ok);

    Result result;
    result.page = ok && page > 0 ? page : 1;
    const qint64 first = qint64(result.page - 1) * ItemsPerPage;
    for (const Item& item : shop.items) {
        if (item.approveStatus != u"onsale"_s || !item.title.contains(keyword, Qt::CaseInsensitive))
            continue;
        if (result.total >= first && result.total < first + ItemsPerPage)
            result.items.append(&item);
        ++result.total;
    }
    return result;
}

QString StorefrontPages::itemLink(Storefront::Layout layout, const Item& item) const
{
    const QString id = QString::number(item.numIid);
    const QString title = item.title.toHtmlEscaped();
    const QString itemUrl = m_baseUrl() + u"/item.htm?id="_s + id;
    switch (layout) {
    case Storefront::Layout::OldStyle:
        return u"<a target=\"_blank\" href=\""_s + itemUrl + u"\">"_s + title + u"</a>"_s;
    case Storefront::Layout::NewStyleB:
        return u"<a class=\"item-name\" href=\""_s + itemUrl + u"\">"_s + title + u"</a>"_s;
    case Storefront::Layout::Mall:
        return u"<a target=\"_blank\" href=\""_s + m_baseUrl() + u"/mall/item.htm?id="_s + id + u"&amp;ns=1\">"_s
            + title + u"</a>"_s;
    case Storefront::Layout::NewStyle:
        break;
    }
    return u"<a target=\"_blank\" href=\""_s + itemUrl + u"&amp;ns=1\">"_s + title + u"</a>"_s;
}

// The count and the item links lie between "显示：" and the page-bottom block.
QString StorefrontPages::oldStylePage(const Shop& shop, const Result& result) const
{
    const int pages = std::max(1, (result.total + ItemsPerPage - 1) / ItemsPerPage);
    QString html = pageStart(shop) + u"<div class=\"shop-head\"><a href=\""_s + shopUrl(shop)
        + u"/\" class=\"shop-name\">"_s + shop.nick.toHtmlEscaped() + u"</a></div>"_s
        + u"<div class=\"search-result\"><span>显示：</span><a href=\""_s + shopUrl(shop)
        + u"/?viewType=list\" class=\"view-list\">列表</a> (共 "_s + QString::number(result.total)
        + u" 个宝贝)</div><ul class=\"shop-list\">"_s;
    for (const Item* item : result.items)
        html += u"<li class=\"item\">"_s + itemLink(shop.storefront.layout, *item) + u"<span class=\"price\">"_s
            + item->price + u"</span></li>"_s;
    html += u"</ul><div class=\"page-bottom\"><span class=\"page-cur\">"_s + QString::number(result.page)
        + u"</span>/<span class=\"page-total\">"_s + QString::number(pages) + u"</span></div></body></html>"_s;
    return html;
}

// After the "展开或者收缩" toggle come the page info, the count, the item links and the pagination form.
QString StorefrontPages::newStylePage(const Shop& shop, const Result& result) const
{
    const int pages = std::max(1, (result.total + ItemsPerPage - 1) / ItemsPerPage);
    QString html = pageStart(shop) + u"<div class=\"shop-head\"><a href=\""_s + shopUrl(shop)
        + u"/\" class=\"shop-name\">"_s + shop.nick.toHtmlEscaped() + u"</a></div>"_s
        + u"<div class=\"filter\"><a href=\"#\" class=\"J_Toggle\">展开或者收缩</a></div>"_s
        + u"<div class=\"search-result\"><span class=\"page-info\">"_s + QString::number(result.page) + u'/'
        + QString::number(pages) + u"</span><p>共搜索到<span>"_s + QString::number(result.total)
        + u"</span>个符合条件的商品</p></div><ul class=\"shop-items\">"_s;
    for (const Item* item : result.items)
        html += u"<li class=\"item\"><span class=\"price\">"_s + item->price + u"</span>"_s
            + itemLink(shop.storefront.layout, *item) + u"</li>"_s;
    html += u"</ul><form id=\"J_Pagination\" action=\""_s + shopUrl(shop)
        + u"/search.htm\" method=\"post\"><input type=\"hidden\" name=\"pageNo\" value=\""_s
        + QString::number(std::min(qint64(result.page) + 1, qint64(pages))) + u"\"></form></body></html>"_s;
    return html;
}

QString StorefrontPages::shopUrl(const Shop& shop) const
{
    return m_baseUrl() + u"/shop/"_s + shop.storefront.path;
}

} // namespace fakemarket
