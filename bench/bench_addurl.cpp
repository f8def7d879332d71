// The add-items window on big search results. Filling the address list from result pages (40 addresses
// a page, with the window's line count) against appending the same pages to a bare text box, for 2,000,
// 5,000 and 10,000 addresses; and reading one result page of 40,000 item links (duplicate check
// included) against a bare scan that builds the same addresses. Targets: the fill at most 1.5x its baseline, the page
// read at most 6x (it also parses each id, checks it against the addresses found and reports progress;
// a duplicate check through the list itself made this page take seconds).

#include "BenchStore.h"
#include "common/AppContext.h"
#include "common/Clock.h"
#include "common/Timing.h"
#include "source/ShopSearch.h"
#include "source/StorefrontPages.h"
#include "source/TfrmFormAddURL.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {
constexpr int Pairs = 5;
constexpr int PageSize = 40;
constexpr int PageLinks = 40000;
const QString ItemPage = u"http://item.example/item.htm"_s;

QList<QStringList> pagesOf(int addresses)
{
    QList<QStringList> pages;
    for (int i = 0; i < addresses; ++i) {
        if (i % PageSize == 0)
            pages.append(QStringList());
        pages.last() << ItemPage + u"?id="_s + QString::number(5200000000LL + i);
    }
    return pages;
}

double elapsedMs(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchStore bench;
    if (!bench.open())
        return 1;
    const Timing timing;
    const SystemClock clock;
    AppContext ctx(bench.prompt, timing, clock, Endpoints::builtIn(), AppPaths(), bench.store, bench.keychain);
    bool met = true;

    std::printf("add-items window: filling the address list from result pages of %d\n", PageSize);
    for (const int count : {2000, 5000, 10000}) {
        const QList<QStringList> pages = pagesOf(count);
        const PairedTimes fill = pairedMedian(
            Pairs,
            [&] {
                QPlainTextEdit box;
                QElapsedTimer timer;
                timer.start();
                for (const QStringList& page : pages)
                    box.appendPlainText(page.join(u'\n'));
                return elapsedMs(timer);
            },
            [&] {
                TfrmFormAddURL window(ctx, nullptr);
                window.setupFor(ListTag::Source, 0, u"添加"_s, true);
                QElapsedTimer timer;
                timer.start();
                for (const QStringList& page : pages)
                    emit window.search()->addressesFound(page);
                return elapsedMs(timer);
            });
        const bool ok = fill.ratio <= 1.5;
        met = met && ok;
        std::printf("  %5d addresses: window %.1f ms, bare text box %.1f ms, ratio %.2f (target <= 1.50): %s\n", count,
                    fill.subjectMs, fill.baselineMs, fill.ratio, ok ? "met" : "NOT MET");
        printTableLine({"add items", u"address list against a bare text box"_s, count, fill.baselineMs, fill.subjectMs,
                        fill.ratio, u"<= 1.50"_s, ok});
    }

    const Storefront::ItemLinks links = Storefront::itemLinksOf(Storefront::ShopType::OldStyle, ItemPage, ItemPage);
    QString page = u"<span>显示：</span>(共 %1 个宝贝)"_s.arg(PageLinks);
    for (int i = 0; i < PageLinks; ++i)
        page += links.marker + QString::number(5200000000LL + i) + u"\" class=\"item\">宝贝</a>\n"_s;
    page += u"<div class=\"page-bottom\">"_s;
    int found = 0;
    const PairedTimes scan = pairedMedian(
        Pairs,
        [&] {
            QElapsedTimer timer;
            timer.start();
            QStringList bare;
            for (qsizetype at = page.indexOf(links.marker); at >= 0; at = page.indexOf(links.marker, at + 1))
                bare << ItemPage + u"?id="_s + page.mid(at + links.marker.size(), 10);
            return elapsedMs(timer);
        },
        [&] {
            Storefront::PageReader reader(Storefront::ShopType::OldStyle, links);
            QStringList addresses;
            QElapsedTimer timer;
            timer.start();
            reader.read(page, addresses, [](const QString&) {});
            found = int(addresses.size());
            return elapsedMs(timer);
        });
    const bool ok = scan.ratio <= 6.0 && found == PageLinks;
    met = met && ok;
    std::printf("result page of %d links (%d found): reader %.1f ms, bare scan %.1f ms, ratio %.2f (target <= 6.00): "
                "%s\n",
                PageLinks, found, scan.subjectMs, scan.baselineMs, scan.ratio, ok ? "met" : "NOT MET");
    printTableLine({"add items", u"result page read against a bare scan"_s, PageLinks, scan.baselineMs, scan.subjectMs,
                    scan.ratio, u"<= 6.00"_s, ok});
    return met ? 0 : 2;
}
