#pragma once

#include "accounts/LoginBrowser.h"

#include <QByteArrayList>
#include <QPointer>
#include <QWebEnginePage>

class MainFrameMethods;
class QNetworkCookie;
class QUrl;
class QWebEngineLoadingInfo;

// A login browser over a Qt WebEngine page (the page's profile holds the cookies both browsers share).
// QWebEnginePage::toHtml() returns the engine's own serialisation (quoted attributes, "&amp;", lower-case
// tags), not the text the login markers are written for; so the page source of a document is fetched again
// by the page itself, for the same address with the same cookies, and the engine's serialisation is used
// only for a document that answered a form post and cannot be fetched again.
class WebEngineLoginBrowser : public LoginBrowser
{
    Q_OBJECT

public:
    explicit WebEngineLoginBrowser(QWebEnginePage* page, QObject* parent = nullptr);
    ~WebEngineLoginBrowser() override;

    QWebEnginePage* page() const { return m_page; }

    void navigate(const QString& url) override;
    void setElementValue(const QString& nameOrId, const QString& value) override;
    void setElementAttribute(const QString& nameOrId, const QString& attribute, const QString& value) override;
    void clickElement(const QString& nameOrId) override;
    void endCookieSession() override;

    // The page reported for a document the engine could not load.
    static QString networkErrorPage(const QUrl& url, const QString& reason);

private:
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void readDocument(const QUrl& url);
    void runElementCommand(const QString& nameOrId, const QString& action, const QStringList& arguments);
    void cookieAdded(const QNetworkCookie& cookie);

    QPointer<QWebEnginePage> m_page;
    MainFrameMethods* m_methods;
    QByteArrayList m_sessionEndMarkers;
    int m_markerCount = 0;
    bool m_blankLoaded = false;
    QString m_pendingUrl; // asked for before the first blank page was loaded
};
