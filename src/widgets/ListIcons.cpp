/*
 * Paints the two 16×16 row icons at run time, each a rounded coloured square with a white
 * character.
 */
#include "widgets/ListIcons.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace ListIcons {

QList<QIcon> fenxiao()
{
    QList<QIcon> icons;
    // The order sets the icon indices: 0 is the green "自", 1 the orange "分".
    for (const auto& [colour, mark] :
         {std::pair{QColor(120, 170, 120), u"自"_s}, std::pair{QColor(230, 140, 40), u"分"_s}}) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        // A 15-pixel square offset by half a pixel fits inside the 16-pixel pixmap with smooth
        // edges.
        painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, mark);
        // The painter is ended before the pixmap is copied into the icon, so the icon holds the
        // finished drawing.
        painter.end();
        icons << QIcon(pixmap);
    }
    return icons;
}

} // namespace ListIcons
