#pragma once

#include "source/ListTag.h"
#include "source/StorefrontPages.h"
#include "store/ParamNo.h"

#include <QObject>
#include <QStringList>

class AppContext;
class BusyPanel;
class Params;
class QTimer;
class TopChannel;

// The shop search of the add-items window: it posts a shop's own search form, walks the result pages
// one at a time (a page timer between them), collects the item addresses they link, and at the end
// offers to add them to the list and group the window was opened for. It uses the window's busy panel
// and its own HTTP client.
class ShopSearch : public QObject
{
    Q_OBJECT

public:
    // The remembered address, keyword and shop type of a list's search.
    struct Settings
    {
        ParamNo address;
        ParamNo keyword;
        ParamNo type;
    };
    static Settings settingsOf(ListTag list);
    // Creates the remembered settings a store may lack (when the window shows).
    static void ensureSettings(const Params& params);

    enum class Start {
        Started,
        NoAddress, // warned; the address field takes the focus
        WrongDomain, // warned; the address field takes the focus with its text selected
        StoreFailed, // the remembered settings could not be written (shown)
    };

    // A result page longer than this is not a shop's search page: the search stops with a message.
    static constexpr qint64 MaxPageBytes = 20 * 1024 * 1024;

    ShopSearch(AppContext& ctx, BusyPanel& busy, QObject* parent = nullptr);
    ~ShopSearch() override;

    // The warning for an address whose site part is no host name ("shop123 .taobao.com").
    static QString badHostText(const QString& address);
    // "搜索" for a list and group. Checks the address, remembers the three settings and sends the first
    // page's request; the address list starts empty.
    Start start(ListTag list, qint64 groupId, Storefront::ShopType type, const QString& shopAddress,
                const QString& keyword);
    // The busy panel's "取消": the page on its way is dropped and no further page is asked for. What was
    // found stays in the list.
    void cancel();
    // The window's "取消": the page timer stops.
    void stopPaging();

    bool isRunning() const { return m_running; }
    // The item addresses found so far, in the order found.
    const QStringList& addresses() const { return m_addresses; }

signals:
    // The address list was emptied, or a page's new addresses were found and are to be shown.
    void listCleared();
    void addressesFound(const QStringList& addresses);
    // A request body, for the window's debug view.
    void requestSent(const QString& body);
    // A note for the window's debug view.
    void debugNote(const QString& text);
    // The user chose to add what was found, and it was added: the window closes with its OK result.
    void added();

private:
    void send(const Storefront::Request& request);
    void sendNextPage();
    void onAnswered(quint64 ticket, const QByteArray& body);
    void onFailed(quint64 ticket);
    void onTooLarge(quint64 ticket);
    void stopWithError(const QString& message);
    void readPage(const QString& page);
    void finish();
    void end();

    AppContext& m_ctx;
    BusyPanel& m_busy;
    TopChannel* m_channel;
    QTimer* m_pageTimer;
    Storefront::PageReader m_reader;
    ListTag m_list = ListTag::Source;
    qint64 m_groupId = 0;
    Storefront::ShopType m_type = Storefront::ShopType::Ordinary;
    QString m_shopAddress;
    QString m_encodedKeyword;
    QStringList m_addresses;
    bool m_running = false;
    bool m_cancelled = false;
    quint64 m_inFlight = 0;
};
