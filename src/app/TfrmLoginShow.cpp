#include "app/TfrmLoginShow.h"

#include "common/ProgramInfo.h"
#include "common/Timing.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cmath>

using namespace Qt::StringLiterals;

TfrmLoginShow::TfrmLoginShow(const Timing& timing, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::SplashScreen)
    , m_timer(timing.makeTimer(this, 1000, true))
{
    setObjectName(u"TfrmLoginShow"_s);
    setFixedSize(467, 307);
    auto* loading = new QLabel(u"正在启动..."_s, this);
    loading->setObjectName(u"_Loading"_s);
    loading->setStyleSheet(u"color: white; font-size: 12px;"_s);
    loading->move(20, height() - 30);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(placement(screen->geometry(), size()));
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_timer->stop();
        emit elapsed();
    });
}

QPoint TfrmLoginShow::placement(const QRect& screen, const QSize& window)
{
    const int left = screen.left() + (screen.width() - window.width()) / 2;
    const int top = screen.top() + static_cast<int>(std::lround(screen.height() / 2.0))
        - static_cast<int>(std::lround(window.height() / 1.4));
    return {left, top};
}

void TfrmLoginShow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_timer->isActive())
        m_timer->start();
}

void TfrmLoginShow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(168, 4, 4));
    gradient.setColorAt(1, QColor(237, 128, 128));
    painter.fillRect(rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(rect().adjusted(0, -40, 0, -40), Qt::AlignCenter, ProgramInfo::ProductName());
    font.setPointSize(11);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(rect().adjusted(0, 40, 0, 40), Qt::AlignCenter, u"淘宝店铺库存同步"_s);
}
