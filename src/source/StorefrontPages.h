#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// A shop's storefront search as a browser sends it, and the reading of its result pages: the request
// forms of the four kinds of storefront and the two page layouts they answer with. No network here.
namespace Storefront {

// The index is what the item-list windows store.
enum class ShopType {
    Ordinary = 0, // "普通C店"
    OldStyle = 1, // "旧版C店"
    Mall = 2, // "天猫商城"
    NewStyle = 3, // "普通C店(新版旺铺)"
};

QStringList shopTypeCaptions();
// An index outside the list reads as the first type.
ShopType shopTypeOf(int index);

// Results per page of the old-style storefront.
constexpr int OldStylePageSize = 20;

struct Request
{
    QString url;
    QString body;
    QString referer; // empty: no Referer header
};

// encodedKeyword is the keyword after PercentEncode.
Request firstPage(ShopType type, const QString& shopAddress, const QString& encodedKeyword);
Request nextPage(ShopType type, const QString& shopAddress, const QString& encodedKeyword, int page);

// How a type's pages link their items: the opening text up to "?id="; the id is the digits that follow
// it, whatever ends them (a quote, "&spm=..." or anything else a shop's page puts there).
struct ItemLinks
{
    QString marker; // anchor + item page address + "?id="
    QString itemPage; // the item page address of the found items
};
ItemLinks itemLinksOf(ShopType type, const QString& itemUrl, const QString& mallItemUrl);

// A page that cannot be read (a count that is not a number).
struct PageError : std::runtime_error
{
    explicit PageError(const QString& message);
    QString message;
};

// Reads the result pages of one search, one after the other, into the list of item addresses.
class PageReader
{
public:
    enum class Outcome {
        NoResults, // message() tells the user; the search ends
        NextPage, // nextPage() is to be fetched
        Finished, // every page read, or the list holds the announced total
    };

    PageReader(ShopType type, ItemLinks links);

    // The first page of a new search comes next.
    void reset();

    // Reads one page (its text as the storefront sent it), appending every item address it links that
    // this search has not found yet; caption is told the busy caption after each find. A link whose id does
    // not begin with a digit is skipped and counted. Throws PageError.
    Outcome read(const QString& page, QStringList& addresses, const std::function<void(const QString&)>& caption);

    int total() const { return m_total; }
    int pageCount() const { return m_pageCount; }
    int pagesFetched() const { return m_pagesFetched; }
    QString pageInfo() const { return m_pageInfo; }
    // The page to fetch after Outcome::NextPage.
    int nextPage() const;
    QString message() const { return m_message; }
    // Links skipped on the last page read because no digits followed "?id=".
    int skippedLinks() const { return m_skippedLinks; }
    // The item page address the found addresses begin with.
    QString itemPage() const { return m_links.itemPage; }

private:
    Outcome readOldStyle(const QString& page, QStringList& addresses,
                         const std::function<void(const QString&)>& caption);
    Outcome readNewStyle(const QString& page, QStringList& addresses,
                         const std::function<void(const QString&)>& caption);
    // Every item link of the text, in order.
    void scan(const QString& text, QStringList& addresses, const std::function<void(const QStringList&)>& found);
    Outcome noResults(const QString& message);

    ShopType m_type;
    ItemLinks m_links;
    bool m_firstPage = true;
    int m_total = 0;
    int m_pageCount = 0;
    int m_pagesFetched = 0;
    QString m_pageInfo;
    QString m_message;
    int m_skippedLinks = 0;
    // The addresses found since reset(): the same item linked twice is listed once.
    QSet<QString> m_found;
};

} // namespace Storefront
