/*
 * Builds the storefront search requests for each shop type and reads the answered pages into a
 * list of item addresses. firstPage and nextPage give the url, body and referer, and itemLinksOf
 * gives the marker a PageReader scans for. A caller resets the reader, feeds it each fetched page
 * through read and follows its Outcome: NextPage means fetch nextPage(), NoResults ends with
 * message(), Finished ends the search. Old-style shops are read by one page layout, the other
 * three types by another.
 */
#include "source/StorefrontPages.h"

#include "top/TopText.h"

using namespace Qt::StringLiterals;

namespace Storefront {

namespace {
const QString AnchorA = u"<a target=\"_blank\" href=\""_s;
const QString AnchorB = u"<a class=\"item-name\" href=\""_s;
const QString Searching = u"正在搜索中...("_s;
const QString TypeHint = u"\r\n（友情提示：请注意检查选择店铺类型是否正确）"_s;

// The old form of type 1 for any page; "null" stands for no keyword.
QString oldStyleBody(const QString& encodedKeyword, int page)
{
    // The same body also serves as the referer in firstPage and nextPage; an empty keyword becomes
    // the literal null, like the other fields.
    return u"pageNum="_s + QString::number(page)
        + u"&catId=null&categoryName=null&encodeCategoriesName=y&price1=&price2=&searchWord="_s
        + (encodedKeyword.isEmpty() ? u"null"_s : encodedKeyword) + u"&order=null&queryType=all&browseType=list"_s;
}

// Surrounding blanks are allowed; any other non-number, such as "1,234", throws PageError with the
// text quoted.
int number(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw PageError(u"\""_s + text + u"\" 不是有效的数字"_s);
    return value;
}
} // namespace

QStringList shopTypeCaptions()
{
    return {u"普通C店"_s, u"旧版C店"_s, u"天猫商城"_s, u"普通C店(新版旺铺)"_s};
}

ShopType shopTypeOf(int index)
{
    // This also covers a combo box with no selection: index -1 gives Ordinary.
    if (index < 0 || index >= shopTypeCaptions().size())
        return ShopType::Ordinary;
    return ShopType(index);
}

Request firstPage(ShopType type, const QString& shopAddress, const QString& encodedKeyword)
{
    if (type == ShopType::OldStyle) {
        const QString body = oldStyleBody(encodedKeyword, 1);
        return {shopAddress + u"/?"_s, body, body};
    }
    return {shopAddress + u"/search.htm"_s,
            u"orderType=_hotsell&viewType=grid&baobei_type=&keyword="_s + encodedKeyword + u"&price1=&price2="_s,
            QString()};
}

Request nextPage(ShopType type, const QString& shopAddress, const QString& encodedKeyword, int page)
{
    if (type == ShopType::OldStyle) {
        const QString body = oldStyleBody(encodedKeyword, page);
        return {shopAddress + u"/?"_s, body, body};
    }
    const QString pageKey = type == ShopType::NewStyle ? u"&pageNo="_s : u"&pageNum="_s;
    return {shopAddress + u"/search.htm"_s,
            u"search=y&keyword="_s + encodedKeyword + u"&viewType=grid&orderType=_hotsell"_s + pageKey
                + QString::number(page),
            QString()};
}

ItemLinks itemLinksOf(ShopType type, const QString& itemUrl, const QString& mallItemUrl)
{
    // Only Mall links to the mall item page; every other type, OldStyle included, links to
    // itemUrl.
    const QString page = type == ShopType::Mall ? mallItemUrl : itemUrl;
    const QString anchor = type == ShopType::NewStyle ? AnchorB : AnchorA;
    return {anchor + page + u"?id="_s, page};
}

PageError::PageError(const QString& message)
    : std::runtime_error(message.toStdString())
    , message(message)
{
}

PageReader::PageReader(ShopType type, ItemLinks links)
    : m_type(type)
    , m_links(std::move(links))
{
}

void PageReader::reset()
{
    m_firstPage = true;
    m_total = 0;
    m_pageCount = 0;
    m_pagesFetched = 0;
    m_pageInfo.clear();
    m_message.clear();
    m_skippedLinks = 0;
    m_found.clear();
}

PageReader::Outcome PageReader::read(const QString& page, QStringList& addresses,
                                     const std::function<void(const QString&)>& caption)
{
    // The skip count is per page, unlike m_found, which lasts until reset().
    m_skippedLinks = 0;
    const Outcome outcome = m_type == ShopType::OldStyle ? readOldStyle(page, addresses, caption)
                                                         : readNewStyle(page, addresses, caption);
    // This is not reached when the page throws, so a retried first page still reads the totals.
    m_firstPage = false;
    return outcome;
}

int PageReader::nextPage() const
{
    // The new-style count includes the page about to be fetched.
    return m_type == ShopType::OldStyle ? m_pagesFetched + 1 : m_pagesFetched;
}

PageReader::Outcome PageReader::noResults(const QString& message)
{
    m_message = message;
    return Outcome::NoResults;
}

void PageReader::scan(const QString& text, QStringList& addresses, const std::function<void(const QStringList&)>& found)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype marker = text.indexOf(m_links.marker, from);
        if (marker < 0)
            return;
        const qsizetype idStart = marker + m_links.marker.size();
        qsizetype idEnd = idStart;
        while (idEnd < text.size() && text.at(idEnd) >= u'0' && text.at(idEnd) <= u'9')
            ++idEnd;
        from = idEnd;
        // Anything else would end up in the item list as an id the marketplace refuses, and one such id
        // makes every later download of the list fail.
        if (idEnd == idStart) {
            ++m_skippedLinks;
            continue;
        }
        const QString address = m_links.itemPage + u"?id="_s + text.mid(idStart, idEnd - idStart);
        if (!m_found.contains(address)) {
            m_found.insert(address);
            addresses << address;
        }
        // The caption is refreshed after every link with an id, duplicates included, so its count
        // can repeat between calls.
        found(addresses);
    }
}

PageReader::Outcome PageReader::readOldStyle(const QString& page, QStringList& addresses,
                                             const std::function<void(const QString&)>& caption)
{
    const QString text = TopText::TextBetween(page, u"<span>显示：</span>"_s, u"<div class=\"page-bottom\">"_s);
    if (m_firstPage) {
        const QString total = TopText::TextBetween(text, u"(共 "_s, u" 个宝贝)"_s);
        // A missing total reads as 0 and ends the search with NoResults below; only the first page
        // sets the totals.
        m_total = total.isEmpty() ? 0 : number(total);
        // This rounds up: a total of 45 with 20 per page gives (45 + 19) / 20 = 3 pages.
        m_pageCount = (m_total + OldStylePageSize - 1) / OldStylePageSize;
        m_pagesFetched = 0;
    }
    if (m_total == 0)
        return noResults(u"完成搜索.共搜索到 0 个符合条件的商品."_s + TypeHint);
    scan(text, addresses, [&](const QStringList& list) {
        caption(Searching + QString::number(list.size()) + u'/' + QString::number(m_total) + u')');
    });
    ++m_pagesFetched;
    // With 3 pages, the first two reads return NextPage, with nextPage() giving 2 and then 3, and
    // the third read returns Finished.
    return m_pagesFetched < m_pageCount ? Outcome::NextPage : Outcome::Finished;
}

PageReader::Outcome PageReader::readNewStyle(const QString& page, QStringList& addresses,
                                             const std::function<void(const QString&)>& caption)
{
    QString text;
    const qsizetype start = page.indexOf(u"展开或者收缩"_s);
    if (start >= 0) {
        // The endings are tried in this order, not by position; with none found, the text stays
        // empty and the total reads 0.
        for (const QString& end : {u"<form id=\"J_Pagination\""_s, u"class=\"J_SearchAsync next\""_s,
                                   u"<a class=\"disable\">下一页</a>"_s}) {
            const qsizetype at = page.indexOf(end, start);
            if (at >= 0) {
                text = page.mid(start, at - start);
                break;
            }
        }
    }
    m_pageInfo = TopText::TextBetween(text, u"<span class=\"page-info\">"_s, u"</span>"_s);
    if (m_firstPage) {
        const QString total = TopText::TextBetween(text, u"共搜索到<span>"_s, u"</span>个符合条件的商品"_s).trimmed();
        m_total = total.isEmpty() ? 0 : number(total);
        // The page count is what follows the slash, such as 5 from "1/5"; with no slash it is the
        // whole info, and with no info a single page.
        const qsizetype slash = m_pageInfo.indexOf(u'/');
        const QString pages = slash < 0 ? m_pageInfo : m_pageInfo.mid(slash + 1);
        m_pageCount = pages.isEmpty() ? 1 : number(pages);
        // The first page counts as fetched here, and the increment below comes before returning
        // NextPage, so nextPage() is 2 after it, as in the old style.
        m_pagesFetched = 1;
    }
    if (m_total == 0)
        return noResults(u"完成搜索,共搜索到 0 个符合条件的商品."_s + TypeHint);
    // A nonzero total whose section holds no item link is told apart from a zero total by the
    // leading period of its message.
    if (!text.contains(m_links.marker))
        return noResults(u".完成搜索,共搜索到 0 个符合条件的商品."_s + TypeHint);
    scan(text, addresses, [&](const QStringList& list) {
        caption(Searching + QString::number(list.size()) + u'/' + QString::number(m_total) + u") 页:"_s + m_pageInfo);
    });
    // The search stops early once the list holds the announced total, even if pages remain.
    if (m_pagesFetched < m_pageCount && addresses.size() != m_total) {
        ++m_pagesFetched;
        return Outcome::NextPage;
    }
    return Outcome::Finished;
}

} // namespace Storefront
