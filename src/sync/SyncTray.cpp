#include "sync/SyncTray.h"

#include "common/AppContext.h"
#include "common/Timing.h"
#include "sync/SyncPlan.h"
#include "widgets/WidgetUtil.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
constexpr int IconCount = 4;
constexpr int FrameMs = 1000;
// How long a notice balloon stays, where the desktop lets the program say.
constexpr int NoticeMs = 30000;

// An icon at the sizes notification areas ask for, painted on a 32 × 32 grid.
QIcon drawnIcon(const std::function<void(QPainter&)>& paint)
{
    QIcon icon;
    for (const int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 32.0, size / 32.0);
        painter.setPen(Qt::NoPen);
        paint(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A round badge with a circling arrow; each frame turns the arrow a quarter further. Frame 0 is the idle
// picture.
QIcon drawIcon(int frame)
{
    return drawnIcon([frame](QPainter& painter) {
        painter.setBrush(QColor(168, 4, 4));
        painter.drawEllipse(QRectF(1, 1, 30, 30));

        painter.translate(16, 16);
        painter.rotate(90.0 * frame);
        QPen pen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF ring(-9, -9, 18, 18);
        painter.drawArc(ring, 90 * 16, 270 * 16);
        // The arrow head at the end of the arc (at twelve o'clock once the arc has turned).
        QPainterPath head;
        head.moveTo(-1, -14);
        head.lineTo(6, -9);
        head.lineTo(-1, -4);
        head.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(head);
    });
}

// A triangle with an exclamation mark: a run ended in trouble.
QIcon drawWarningIcon()
{
    return drawnIcon([](QPainter& painter) {
        painter.setBrush(QColor(230, 150, 0));
        QPainterPath triangle;
        triangle.moveTo(16, 1);
        triangle.lineTo(31, 29);
        triangle.lineTo(1, 29);
        triangle.closeSubpath();
        painter.drawPath(triangle);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(14, 9, 4, 12), 2, 2);
        painter.drawEllipse(QRectF(14, 23, 4, 4));
    });
}

QString shownHint(QString hint)
{
    // The hint's line breaks are CR LF; every notification area takes a plain LF.
    return hint.replace(u"\r\n"_s, u"\n"_s);
}
} // namespace

SyncTray::SyncTray(AppContext& ctx, SyncPlan& plan, QObject* parent)
    : QObject(parent)
    , m_tray(named(new QSystemTrayIcon(this), u"_RzTrayIcon"_s))
    , m_menu(std::make_unique<QMenu>())
    , m_cancel(named(new QAction(u"取消执行同步计划"_s, this), u"N29"_s))
    , m_runNow(named(new QAction(u"立即同步一次"_s, this), u"NSyncNow"_s))
    , m_runLog(named(new QAction(u"同步日志..."_s, this), u"NSyncLog"_s))
    , m_warningIcon(drawWarningIcon())
    , m_animation(ctx.timing().makeTimer(this, FrameMs, false))
{
    for (int frame = 0; frame < IconCount; ++frame)
        m_icons << drawIcon(frame);
    m_menu->setObjectName(u"_PopupMenuSync"_s);
    m_menu->addAction(m_runNow);
    m_menu->addAction(m_runLog);
    m_menu->addSeparator();
    m_menu->addAction(m_cancel);
    m_tray->setContextMenu(m_menu.get());
    m_tray->setToolTip(SyncPlan::defaultHint());
    showIcon(0);

    m_animation->setObjectName(u"_TimerAnimate"_s);
    connect(m_animation, &QTimer::timeout, this, &SyncTray::TimerAnimateTimer);
    connect(m_cancel, &QAction::triggered, &plan, &SyncPlan::cancel);
    connect(m_runNow, &QAction::triggered, &plan, &SyncPlan::runNow);
    connect(m_runLog, &QAction::triggered, this, [this] { emit runLogRequested(0); });
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] { emit runLogRequested(m_noticeRun); });
    connect(&plan, &SyncPlan::troubleLogged, this, &SyncTray::showTrouble);
    connect(&plan, &SyncPlan::trayShownChanged, this, &SyncTray::setShown);
    connect(&plan, &SyncPlan::animationChanged, this, &SyncTray::setAnimating);
    connect(&plan, &SyncPlan::hintChanged, this, &SyncTray::showHint);
    connect(&plan, &SyncPlan::notified, this, [this](const QString& title, const QString& text, qint64 runLogId) {
        m_noticeRun = runLogId;
        if (m_tray->isVisible())
            m_tray->showMessage(title, shownHint(text), QSystemTrayIcon::Warning, NoticeMs);
    });
}

SyncTray::~SyncTray() = default;

bool SyncTray::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

int SyncTray::iconCount()
{
    return IconCount;
}

bool SyncTray::isAnimating() const
{
    return m_animation->isActive();
}

void SyncTray::setShown(bool shown)
{
    m_shown = shown;
    if (!shown) {
        setAnimating(false);
        m_tray->hide();
    } else if (isAvailable()) {
        m_tray->show();
    }
}

void SyncTray::setAnimating(bool animating)
{
    if (animating) {
        if (!m_animation->isActive())
            m_animation->start();
        return;
    }
    m_animation->stop();
    showIcon(0);
}

void SyncTray::showHint(const QString& hint)
{
    m_tray->setToolTip(shownHint(hint));
}

void SyncTray::TimerAnimateTimer()
{
    showIcon((m_index + 1) % IconCount);
}

void SyncTray::showIcon(int index)
{
    m_index = index;
    // At rest the warning stands until the user has seen the log; a run under way shows its animation.
    m_tray->setIcon(index == 0 && m_warning ? m_warningIcon : m_icons.at(index));
}

void SyncTray::showTrouble()
{
    m_warning = true;
    if (!isAnimating())
        showIcon(0);
}

void SyncTray::troubleSeen()
{
    m_warning = false;
    if (!isAnimating())
        showIcon(0);
}
