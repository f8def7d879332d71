/*
 * Drives a search of a shop's storefront pages and adds the items found to a list. start checks
 * and normalises the address, stores the address, keyword and shop type, resets the page reader
 * and posts the first page. Each answer whose ticket matches m_inFlight goes through readPage,
 * which hands the new item addresses to the window and then either starts the page timer, whose
 * timeout posts the next page, or ends the search. finish asks whether to add the items and
 * inserts them into the chosen group. m_running, m_cancelled and m_inFlight are shared by cancel,
 * stopPaging, the failure handlers and late answers, so a search that has ended never reads a
 * stale page.
 */
#include "source/ShopSearch.h"

#include "common/AppContext.h"
#include "common/BusyPanel.h"
#include "common/Gbk.h"
#include "common/Prompt.h"
#include "common/Timing.h"
#include "source/ItemListStore.h"
#include "source/PercentEncode.h"
#include "store/Params.h"
#include "store/SqlUtil.h"
#include "store/StoreGuard.h"
#include "store/StoreTransaction.h"
#include "store/TADOMain.h"
#include "top/TopChannel.h"
#include "top/TopJob.h"

#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;
using Storefront::ShopType;

namespace {
// These are the pause before each next page and the time a single request may take.
constexpr int PageTimerMs = 200;
constexpr int TimeoutMs = 10000;
const QString Searching = u"正在搜索中..."_s;
} // namespace

ShopSearch::Settings ShopSearch::settingsOf(ListTag list)
{
    // Each list keeps its own remembered address, keyword and shop type.
    if (list == ListTag::Target)
        return {ParamNo::TargetShopAddress, ParamNo::TargetShopKeyword, ParamNo::TargetShopType};
    return {ParamNo::SourceShopAddress, ParamNo::SourceShopKeyword, ParamNo::SourceShopType};
}

void ShopSearch::ensureSettings(const Params& params)
{
    // The source list's type is ensured on its own. The three target settings are ensured
    // together, and only when the target address is missing.
    params.EnsureParam(ParamNo::SourceShopType, u"0"_s, u"添加淘宝店铺地址-店铺类型"_s);
    if (!params.ParamExists(ParamNo::TargetShopAddress)) {
        params.EnsureParam(ParamNo::TargetShopAddress, QString(), u"添加淘宝店铺地址"_s);
        params.EnsureParam(ParamNo::TargetShopKeyword, QString(), u"添加淘宝店铺地址-关键字"_s);
        params.EnsureParam(ParamNo::TargetShopType, u"0"_s, u"添加淘宝店铺地址-店铺类型"_s);
    }
}

ShopSearch::ShopSearch(AppContext& ctx, BusyPanel& busy, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_busy(busy)
    , m_channel(new TopChannel(ctx.timing(), TimeoutMs, TopChannel::Resend::ByClient, this))
    , m_pageTimer(ctx.timing().makeTimer(this, PageTimerMs, true))
    , m_reader(ShopType::Ordinary, {})
{
    connect(m_channel, &TopChannel::answered, this,
            [this](quint64 ticket, const QByteArray& body, const QString&) { onAnswered(ticket, body); });
    connect(m_channel, &TopChannel::failed, this, [this](quint64 ticket, const QString&) { onFailed(ticket); });
    connect(m_channel, &TopChannel::tooLarge, this, &ShopSearch::onTooLarge);
    m_channel->setMaxBodyBytes(MaxPageBytes);
    // Each timeout posts the next page; readPage starts the timer again only when a page asks for
    // more.
    connect(m_pageTimer, &QTimer::timeout, this, &ShopSearch::sendNextPage);
}

ShopSearch::~ShopSearch() = default;

QString ShopSearch::badHostText(const QString& address)
{
    // What follows the scheme up to the path: the part that names the shop's site.
    QString site = address.section(u"://"_s, 1);
    site = site.left(site.indexOf(u'/') < 0 ? site.size() : site.indexOf(u'/'));
    QString why = u"含有不允许的字符"_s;
    if (site.trimmed().isEmpty())
        why = u"是空的"_s;
    else if (site.contains(u' ') || site.contains(u'\u3000'))
        why = u"含有空格"_s;
    return u"店铺地址的域名\""_s + site + u"\"不正确:"_s + why + u",请检查后重新输入."_s;
}

ShopSearch::Start ShopSearch::start(ListTag list, qint64 groupId, ShopType type, const QString& shopAddress,
                                    const QString& keyword)
{
    const Endpoints& endpoints = m_ctx.endpoints();
    Prompt& prompt = m_ctx.prompt();
    QString address = shopAddress.trimmed();
    const QString word = keyword.trimmed();
    if (address.isEmpty()) {
        const QString example = type == ShopType::Mall ? endpoints.mallShopExample : endpoints.shopExample;
        prompt.warning(u"请输入淘宝店铺地址.格式如 "_s + example);
        return Start::NoAddress;
    }
    // Addresses are often typed or pasted without their scheme; any scheme but the web's is wrong.
    static const QRegularExpression scheme(u"^([a-z][a-z0-9+.-]*)://"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch typed = scheme.match(address);
    if (!typed.hasMatch())
        address.prepend(u"http://"_s);
    const bool webScheme
        = !typed.hasMatch() || QStringList{u"http"_s, u"https"_s}.contains(typed.captured(1), Qt::CaseInsensitive);
    // The host as a host: "shop123 .taobao.com" would otherwise end as a network error, and
    // "taobao.com.example.net" is another site that merely contains the name.
    const QUrl url(address);
    const QString host = url.host();
    if (webScheme && (!url.isValid() || host.isEmpty())) {
        prompt.warning(badHostText(address));
        return Start::WrongDomain;
    }
    // The host must equal the lower-cased domain or end in "." plus it. With domain "d.com",
    // "shop.d.com" passes and "xd.com" does not.
    const auto inDomain = [&host](const QString& domain) {
        const QString wanted = domain.toLower();
        return host == wanted || host.endsWith(u'.' + wanted);
    };
    if (type == ShopType::Mall) {
        if (!webScheme || !inDomain(endpoints.mallDomain)) {
            prompt.warning(u"请输入正确的天猫商城店铺地址.(格式 "_s + endpoints.mallShopPattern + u')');
            return Start::WrongDomain;
        }
    } else if (!webScheme || !inDomain(endpoints.marketDomain)) {
        prompt.warning(u"请输入正确的淘宝C店店铺地址."_s);
        return Start::WrongDomain;
    }
    const Settings nm = settingsOf(list);
    const Params& params = m_ctx.store().params();
    // The three settings are written in one transaction, before any search state changes. If
    // storing fails, the running search and its fields stay as they were.
    const bool stored = StoreGuard::run(prompt, [&] {
        StoreTransaction::run(m_ctx.store().db(), [&] {
            params.storeParam(nm.address, address);
            params.storeParam(nm.keyword, word);
            params.storeParam(nm.type, QString::number(int(type)));
        });
    });
    if (!stored)
        return Start::StoreFailed;

    // A new search drops the answer of an earlier one still on its way.
    m_pageTimer->stop();
    m_list = list;
    m_groupId = groupId;
    m_type = type;
    // "http://shop/" + "/search.htm" would ask for "//search.htm".
    m_shopAddress = address;
    while (m_shopAddress.endsWith(u'/'))
        m_shopAddress.chop(1);
    // The keyword is encoded once here and reused for every page of this search.
    m_encodedKeyword = FormEncoding::PercentEncode(word);
    m_cancelled = false;
    m_running = true;
    // A fresh reader and an emptied address list start this search's count at zero. listCleared is
    // emitted before the first page goes out.
    m_reader = Storefront::PageReader(type, Storefront::itemLinksOf(type, endpoints.itemUrl, endpoints.mallItemUrl));
    m_addresses.clear();
    m_busy.show(Searching);
    emit listCleared();
    send(Storefront::firstPage(type, m_shopAddress, m_encodedKeyword));
    return Start::Started;
}

void ShopSearch::send(const Storefront::Request& request)
{
    emit requestSent(request.body);
    // m_inFlight holds the ticket of the latest post; the handlers ignore any answer with another
    // ticket.
    m_inFlight = m_channel->post(request.url, request.referer, request.body.toLatin1());
}

void ShopSearch::sendNextPage()
{
    if (m_cancelled || !m_running)
        return;
    // The shop and keyword of the search that is running: an edit of the fields meanwhile belongs to the
    // next search.
    send(Storefront::nextPage(m_type, m_shopAddress, m_encodedKeyword, m_reader.nextPage()));
}

void ShopSearch::cancel()
{
    // cancel aborts the page in flight and hides the panel. stopPaging below leaves the panel
    // alone and ends only a running search.
    m_pageTimer->stop();
    if (m_inFlight != 0)
        m_channel->abort(m_inFlight);
    m_cancelled = true;
    m_busy.hide();
    end();
}

void ShopSearch::stopPaging()
{
    m_pageTimer->stop();
    if (m_running) {
        m_cancelled = true;
        end();
    }
}

void ShopSearch::end()
{
    // Zeroing m_inFlight along with m_running makes the handlers ignore every later answer,
    // failure or size notice of this search.
    m_running = false;
    m_inFlight = 0;
}

void ShopSearch::onAnswered(quint64 ticket, const QByteArray& body)
{
    // An answer is dropped if the search was cancelled or has ended, or if its ticket belongs to
    // an earlier post.
    if (m_cancelled || !m_running || ticket != m_inFlight)
        return;
    m_inFlight = 0;
    // Storefront pages come in the shops' own code page.
    readPage(Gbk::decode(body));
}

void ShopSearch::onFailed(quint64 ticket)
{
    if (m_cancelled || !m_running || ticket != m_inFlight)
        return;
    m_channel->replace();
    stopWithError(TopJob::networkErrorText());
}

void ShopSearch::onTooLarge(quint64 ticket)
{
    if (m_cancelled || !m_running || ticket != m_inFlight)
        return;
    // MaxPageBytes is shown in whole megabytes, rounded down by the integer division.
    stopWithError(u"店铺页面超过 "_s + QString::number(MaxPageBytes / (1024 * 1024))
                  + u" MB,不是店铺的搜索结果页面,搜索已停止.请检查店铺地址和店铺类型."_s);
}

void ShopSearch::stopWithError(const QString& message)
{
    m_busy.hide();
    m_pageTimer->stop();
    end();
    m_ctx.prompt().error(message);
}

void ShopSearch::readPage(const QString& page)
{
    using Outcome = Storefront::PageReader::Outcome;
    // Finished is only the starting value; read sets the outcome unless it throws.
    Outcome outcome = Outcome::Finished;
    // The size before reading lets only this page's new addresses be sent to the window.
    const qsizetype before = m_addresses.size();
    QString caption;
    try {
        outcome = m_reader.read(page, m_addresses, [&](const QString& text) {
            caption = text;
            m_busy.setProgressCaption(text);
        });
    } catch (const Storefront::PageError& e) {
        m_busy.hide();
        end();
        m_ctx.prompt().error(e.message + u"\r\n"_s, Prompt::fatalTitle());
        return;
    }
    // The throttled progress may have skipped the page's last count, which stays up during the question.
    if (!caption.isEmpty())
        m_busy.setCaption(caption);
    if (m_reader.skippedLinks() > 0) {
        emit debugNote(u"跳过 "_s + QString::number(m_reader.skippedLinks())
                       + u" 个商品链接: \"?id=\" 后面没有商品数字ID"_s);
    }
    if (m_addresses.size() > before)
        emit addressesFound(m_addresses.mid(before));
    switch (outcome) {
    case Outcome::NoResults:
        m_busy.hide();
        end();
        m_ctx.prompt().info(m_reader.message());
        return;
    case Outcome::NextPage:
        // The next page goes out only when the timer fires, PageTimerMs later.
        m_pageTimer->start();
        return;
    case Outcome::Finished:
        finish();
        return;
    }
}

void ShopSearch::finish()
{
    // The search ends before the question is asked, so late answers are ignored while the user
    // decides.
    end();
    const QString question
        = u"完成搜索,共搜索到 "_s + QString::number(m_reader.total()) + u" 个符合条件的商品.是否马上加入下载源?"_s;
    if (!m_ctx.prompt().ask(question)) {
        m_busy.hide();
        return;
    }
    // Each address is the item page, then "?id=", then the id, so cutting the prefix's length
    // leaves the id: the prefix plus "12345" gives "12345".
    const QString prefix = m_reader.itemPage() + u"?id="_s;
    QList<ItemListStore::NewItem> items;
    for (const QString& address : std::as_const(m_addresses))
        items.append({address.mid(prefix.size()), address});
    m_busy.setCaption(u"正在添加至下载源..."_s);
    try {
        // addItems skips ids the list already holds. A store error shows a fatal message, and
        // added is not emitted.
        ItemListStore(m_ctx.store().db(), m_list).addItems(items, m_groupId);
    } catch (const SqlUtil::SqlError& e) {
        m_busy.hide();
        m_ctx.prompt().error(e.message + u"\r\n"_s, Prompt::fatalTitle());
        return;
    }
    m_busy.hide();
    emit added();
}
