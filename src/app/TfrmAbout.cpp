#include "app/TfrmAbout.h"

#include "common/Endpoints.h"
#include "common/ProgramInfo.h"
#include "widgets/WidgetUtil.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;
using namespace WidgetUtil;

namespace {
constexpr int PictureHeight = 260;
}

TfrmAbout::TfrmAbout(const Endpoints& endpoints, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_picture(named(new QLabel(this), u"_Picture"_s))
    , m_version(named(new QLabel(u"版本："_s + ProgramInfo::VersionText(), this), u"_Version"_s))
{
    setObjectName(u"TfrmAbout"_s);
    setFixedSize(Width, Height);
    setWindowModality(Qt::ApplicationModal);
    m_picture->setGeometry(0, 0, Width, PictureHeight);
    m_picture->setPixmap(picture(endpoints));
    m_version->adjustSize();
    m_version->move(16, PictureHeight + (Height - PictureHeight - m_version->height()) / 2);
}

QPixmap TfrmAbout::picture(const Endpoints& endpoints)
{
    QPixmap pixmap(Width, PictureHeight);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, PictureHeight);
    gradient.setColorAt(0, QColor(168, 4, 4));
    gradient.setColorAt(1, QColor(237, 128, 128));
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 40, Width, 60), Qt::AlignCenter, ProgramInfo::ProductName());
    font.setPointSize(11);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(0, 100, Width, 30), Qt::AlignCenter, u"淘宝店铺库存同步"_s);
    painter.drawText(QRect(40, 160, Width - 80, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     u"官方网站: "_s + endpoints.siteUrl);
    painter.drawText(QRect(40, 188, Width - 80, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     u"意见反馈: "_s + endpoints.feedbackMail);
    return pixmap;
}

void TfrmAbout::showCentredOn(const QWidget* owner)
{
    if (owner) {
        const QPoint centre = owner->frameGeometry().center();
        move(centre.x() - Width / 2, centre.y() - Height / 2);
    }
    show();
    raise();
    activateWindow();
}

void TfrmAbout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(246, 246, 246));
    painter.setPen(QColor(168, 4, 4));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QWidget* TfrmAbout::closerAt(const QPoint& pos) const
{
    QWidget* child = childAt(pos);
    return child == m_picture || child == m_version ? child : nullptr;
}

// The labels leave mouse presses to the window, which closes on a click that begins and ends on the same
// one of them, and drags itself when the press is anywhere else.
void TfrmAbout::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressedCloser = closerAt(event->position().toPoint());
    m_dragging = !m_pressedCloser;
    m_grabOffset = event->globalPosition().toPoint() - pos();
}

void TfrmAbout::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_grabOffset);
}

void TfrmAbout::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    QWidget* pressed = std::exchange(m_pressedCloser, nullptr);
    if (pressed && closerAt(event->position().toPoint()) == pressed)
        close();
}

void TfrmAbout::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
