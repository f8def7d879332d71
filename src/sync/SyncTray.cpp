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

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
constexpr int IconCount = 4;
constexpr int FrameMs = 1000;
// How long a notice balloon stays, where the desktop lets the program say.
constexpr int NoticeMs = 30000;

// A round badge with a circling arrow; each frame turns the arrow a quarter further. Frame 0 is the idle
// picture.
QIcon drawIcon(int frame)
{
    QIcon icon;
    for (const int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 32.0, size / 32.0);
        painter.setPen(Qt::NoPen);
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
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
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
    , m_animation(ctx.timing().makeTimer(this, FrameMs, false))
{
    for (int frame = 0; frame < IconCount; ++frame)
        m_icons << drawIcon(frame);
    m_menu->setObjectName(u"_PopupMenuSync"_s);
    m_menu->addAction(m_cancel);
    m_tray->setContextMenu(m_menu.get());
    m_tray->setToolTip(SyncPlan::defaultHint());
    showIcon(0);

    m_animation->setObjectName(u"_TimerAnimate"_s);
    connect(m_animation, &QTimer::timeout, this, &SyncTray::TimerAnimateTimer);
    connect(m_cancel, &QAction::triggered, &plan, &SyncPlan::cancel);
    connect(&plan, &SyncPlan::trayShownChanged, this, &SyncTray::setShown);
    connect(&plan, &SyncPlan::animationChanged, this, &SyncTray::setAnimating);
    connect(&plan, &SyncPlan::hintChanged, this, &SyncTray::showHint);
    connect(&plan, &SyncPlan::notified, this, [this](const QString& title, const QString& text) {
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
    m_tray->setIcon(m_icons.at(index));
}
