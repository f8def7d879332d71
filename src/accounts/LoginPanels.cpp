#include "accounts/LoginPanels.h"

#include "accounts/LoginFlow.h"
#include "accounts/WebEngineLoginBrowser.h"
#include "widgets/WidgetUtil.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cmath>

using namespace Qt::StringLiterals;
using WidgetUtil::named;

namespace {
constexpr int BrowserLeft = 4;
constexpr int BrowserTop = 40; // below the "关闭" label
} // namespace

LoginPanels::LoginPanels(QWidget* parent)
    : QWidget(parent)
    , m_profile(new QWebEngineProfile(this)) // no storage name: off the record
{
    setObjectName(u"_LoginPanels"_s);

    m_loginPanel = named(new QFrame(this), u"_PanelWebBrowser1"_s);
    m_loginPanel->setFrameShape(QFrame::Box);
    m_loginPanel->setAutoFillBackground(true);
    m_closeLabel = named(new QLabel(u"关闭"_s, m_loginPanel), u"_LoginClose"_s);
    m_closeLabel->setCursor(Qt::PointingHandCursor);
    m_closeLabel->adjustSize();
    m_closeLabel->move(PanelWidth - m_closeLabel->width() - 8, 8);
    m_closeLabel->installEventFilter(this);
    m_loginView = createView(m_loginPanel, u"_WebBrowser"_s);
    m_loginView->move(BrowserLeft, BrowserTop);

    m_framePanel = named(new QFrame(this), u"_PanelWebBrowser2"_s);
    m_framePanel->setGeometry(0, 0, 10, 10);
    m_frameView = createView(m_framePanel, u"_WebBrowserFrame"_s);
    m_frameView->setGeometry(0, 0, 10, 10);
    m_framePanel->hide();

    m_loginBrowser = new WebEngineLoginBrowser(m_loginView->page(), this);
    m_containerBrowser = new WebEngineLoginBrowser(m_frameView->page(), this);

    setHeights(LoginFlow::PanelHeight, LoginFlow::BrowserHeight);
    hide();
}

LoginPanels::~LoginPanels()
{
    // Pages must go before the profile they were made with, and the adapters before their pages.
    delete m_loginBrowser;
    delete m_containerBrowser;
    delete m_loginView;
    delete m_frameView;
}

QWebEngineView* LoginPanels::createView(QWidget* parent, const QString& name)
{
    auto* view = named(new QWebEngineView(parent), name);
    view->setPage(new QWebEnginePage(m_profile, view));
    return view;
}

LoginBrowser& LoginPanels::loginBrowser()
{
    return *m_loginBrowser;
}

LoginBrowser& LoginPanels::containerBrowser()
{
    return *m_containerBrowser;
}

void LoginPanels::bringToFront()
{
    m_inFront = true;
    show();
    raise();
}

void LoginPanels::sendBehind()
{
    m_inFront = false;
    hide();
}

void LoginPanels::setHeights(int panelHeight, int browserHeight)
{
    m_loginPanel->resize(PanelWidth, panelHeight);
    m_loginView->resize(BrowserWidth, browserHeight);
    resize(PanelWidth, panelHeight);
}

void LoginPanels::centreIn(const QSize& area)
{
    move(centredPosition(area, size()));
}

QPoint LoginPanels::centredPosition(const QSize& area, const QSize& panel)
{
    // std::lrint rounds in the default mode: to nearest, halves to even.
    return QPoint(static_cast<int>(std::lrint(area.width() / 2.0 - panel.width() / 2.0)),
                  static_cast<int>(std::lrint(area.height() / 2.0 - panel.height() / 2.0)));
}

bool LoginPanels::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_closeLabel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit closeClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
