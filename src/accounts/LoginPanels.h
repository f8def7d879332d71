#pragma once

#include <QWidget>

class LoginBrowser;
class QFrame;
class QLabel;
class QWebEngineProfile;
class QWebEngineView;
class WebEngineLoginBrowser;

// The two embedded browsers of the web login, floating over the main window (_LoginPanels): the login
// browser _WebBrowser (438 × 269) on the panel _PanelWebBrowser1 (447 × 313, with the clickable label
// "关闭" at its top right), which the user sees only while it is in front, and the container browser
// _WebBrowserFrame on _PanelWebBrowser2, which is never shown. Behind the main view means hidden. Both
// browsers share one off-the-record profile, so the login's cookies reach the container.
class LoginPanels : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PanelWidth = 447;
    static constexpr int BrowserWidth = 438;

    explicit LoginPanels(QWidget* parent = nullptr);
    ~LoginPanels() override;

    LoginBrowser& loginBrowser();
    LoginBrowser& containerBrowser();
    QWebEngineProfile* profile() const { return m_profile; }

    void bringToFront();
    void sendBehind();
    bool isInFront() const { return m_inFront; }
    void setHeights(int panelHeight, int browserHeight);
    // Centres the panel in an area of that size (the main window's), halves rounded to even.
    void centreIn(const QSize& area);
    static QPoint centredPosition(const QSize& area, const QSize& panel);

signals:
    void closeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWebEngineView* createView(QWidget* parent, const QString& name);

    QWebEngineProfile* m_profile;
    QFrame* m_loginPanel;
    QLabel* m_closeLabel;
    QWebEngineView* m_loginView;
    QFrame* m_framePanel;
    QWebEngineView* m_frameView;
    WebEngineLoginBrowser* m_loginBrowser;
    WebEngineLoginBrowser* m_containerBrowser;
    bool m_inFront = false;
};
