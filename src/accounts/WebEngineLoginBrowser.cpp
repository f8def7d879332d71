#include "accounts/WebEngineLoginBrowser.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <utility>

using namespace Qt::StringLiterals;

// Remembers the method of each top-level request, so that a document that answered a form post is not
// fetched again (a GET would not return it). Qt 6 calls interceptors on the GUI thread.
class MainFrameMethods : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            return;
        constexpr int MaxRemembered = 64;
        if (m_methods.size() > MaxRemembered)
            m_methods.clear();
        m_methods.insert(key(info.requestUrl()), info.requestMethod());
    }

    bool wasPosted(const QUrl& url) const { return m_methods.value(key(url)) == "POST"; }

    static QString key(const QUrl& url) { return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded); }

private:
    QHash<QString, QByteArray> m_methods;
};

namespace {

// Runs in the page's own origin and cookie store. A synchronous request keeps the script's result in one
// piece, which runJavaScript can deliver (it does not wait for promises).
QString readDocumentScript()
{
    return uR"js(
(function (fetchAgain) {
    var source = null;
    if (fetchAgain) {
        try {
            var request = new XMLHttpRequest();
            request.open('GET', location.href, false);
            request.overrideMimeType('text/plain; charset=' + document.characterSet);
            request.send();
            if (request.status !== 0)
                source = request.responseText;
        } catch (e) {
            source = null;
        }
    }
    if (source === null)
        source = document.documentElement ? document.documentElement.outerHTML : '';
    return [location.href, source, document.body ? document.body.outerHTML : ''];
})(%1)
)js"_s;
}

// Arguments arrive as one JSON array literal, never spliced into the script text.
QString elementCommandScript()
{
    return uR"js(
(function (args) {
    var element = document.getElementsByName(args[0])[0] || document.getElementById(args[0]);
    if (!element)
        return false;
    %1
    return true;
})(%2)
)js"_s;
}

QString jsonArgument(const QStringList& values)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

QUrl sessionMarkerOrigin()
{
    return QUrl(u"http://vornik-session.invalid/"_s);
}

} // namespace

WebEngineLoginBrowser::WebEngineLoginBrowser(QWebEnginePage* page, QObject* parent)
    : LoginBrowser(parent)
    , m_page(page)
    , m_methods(new MainFrameMethods(this))
{
    m_page->setUrlRequestInterceptor(m_methods);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebEngineLoginBrowser::loadingChanged);
    connect(m_page->profile()->cookieStore(), &QWebEngineCookieStore::cookieAdded, this,
            &WebEngineLoginBrowser::cookieAdded);
    // The profile's cookie store starts working only once one of its pages has loaded something; until
    // then endCookieSession would never end.
    m_blankLoaded = !m_page->url().isEmpty();
    if (!m_blankLoaded)
        m_page->setUrl(QUrl(u"about:blank"_s));
}

WebEngineLoginBrowser::~WebEngineLoginBrowser()
{
    if (m_page)
        m_page->setUrlRequestInterceptor(nullptr);
}

void WebEngineLoginBrowser::navigate(const QString& url)
{
    // The engine loses the events of a load that starts while its first blank page is still loading.
    if (!m_blankLoaded) {
        m_pendingUrl = url;
        return;
    }
    m_page->setUrl(QUrl(url));
}

void WebEngineLoginBrowser::setElementValue(const QString& nameOrId, const QString& value)
{
    runElementCommand(nameOrId, u"element.value = args[1];"_s, {nameOrId, value});
}

void WebEngineLoginBrowser::setElementAttribute(const QString& nameOrId, const QString& attribute, const QString& value)
{
    runElementCommand(nameOrId, u"element.setAttribute(args[1], args[2]);"_s, {nameOrId, attribute, value});
}

void WebEngineLoginBrowser::clickElement(const QString& nameOrId)
{
    runElementCommand(nameOrId, u"element.click();"_s, {nameOrId});
}

void WebEngineLoginBrowser::runElementCommand(const QString& nameOrId, const QString& action,
                                              const QStringList& arguments)
{
    const QPointer<WebEngineLoginBrowser> self(this);
    m_page->runJavaScript(elementCommandScript().arg(action, jsonArgument(arguments)),
                          QWebEngineScript::ApplicationWorld, [self, nameOrId](const QVariant& result) {
                              if (self)
                                  emit self->elementCommandFinished(nameOrId, result.toBool());
                          });
}

void WebEngineLoginBrowser::endCookieSession()
{
    QWebEngineCookieStore* store = m_page->profile()->cookieStore();
    store->deleteSessionCookies();
    // The store reports no completion, but it applies its operations in order: a marker cookie set after
    // the deletion is reported once the deletion is done.
    const QByteArray name = "vornik-session-end-" + QByteArray::number(reinterpret_cast<quintptr>(this), 16) + '-'
        + QByteArray::number(++m_markerCount);
    m_sessionEndMarkers.append(name);
    store->setCookie(QNetworkCookie(name, "1"), sessionMarkerOrigin());
}

void WebEngineLoginBrowser::cookieAdded(const QNetworkCookie& cookie)
{
    if (!m_sessionEndMarkers.removeOne(cookie.name()))
        return;
    m_page->profile()->cookieStore()->deleteCookie(cookie, sessionMarkerOrigin());
    emit cookieSessionEnded();
}

void WebEngineLoginBrowser::loadingChanged(const QWebEngineLoadingInfo& info)
{
    if (info.url().scheme() == u"about"_s) {
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus && !m_blankLoaded) {
            m_blankLoaded = true;
            if (!m_pendingUrl.isEmpty())
                m_page->setUrl(QUrl(std::exchange(m_pendingUrl, QString())));
        }
        return;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        readDocument(info.url());
        return;
    }
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    constexpr int Aborted = -3; // net::ERR_ABORTED: replaced by another navigation, not a failure
    if (info.errorCode() == Aborted)
        return;
    if (info.isErrorPage() || info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        const QString page = networkErrorPage(info.url(), info.errorString());
        emit documentCompleted(info.url().toString(QUrl::FullyEncoded), page, page);
        return;
    }
    // An HTTP error status with a page of the server's own: a document like any other.
    readDocument(info.url());
}

void WebEngineLoginBrowser::readDocument(const QUrl& url)
{
    const bool fetchAgain = !m_methods->wasPosted(url);
    const QString script = readDocumentScript().arg(fetchAgain ? u"true"_s : u"false"_s);
    const QPointer<WebEngineLoginBrowser> self(this);
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, url](const QVariant& result) {
        const QVariantList parts = result.toList();
        if (!self || parts.size() != 3)
            return;
        // A document that was already replaced when the script ran reports itself when it completes.
        if (MainFrameMethods::key(QUrl(parts.at(0).toString())) != MainFrameMethods::key(url))
            return;
        emit self->documentCompleted(url.toString(QUrl::FullyEncoded), parts.at(1).toString(), parts.at(2).toString());
    });
}

QString WebEngineLoginBrowser::networkErrorPage(const QUrl& url, const QString& reason)
{
    return u"<html><head><title>无法显示此页</title></head><body><h1>无法显示此页</h1><p>"_s
        + url.toString().toHtmlEscaped() + u"</p><p>"_s + networkErrorMarker() + u"</p><ul><li>检查网络连接</li>"_s
        + u"<li>检查地址是否正确</li></ul><p>"_s + reason.toHtmlEscaped() + u"</p></body></html>"_s;
}
