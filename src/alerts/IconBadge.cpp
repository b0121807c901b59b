#include "IconBadge.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace IconBadge {

QString text(int count)
{
    if (count <= 0)
        return QString();
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QIcon withCount(const QIcon &icon, int count, Fit fit)
{
    const QString label = text(count);
    if (label.isEmpty())
        return icon;
    QIcon badged;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        if (fit == Fit::Centred)
            icon.paint(&painter, pixmap.rect());
        else
            painter.drawPixmap(0, 0, icon.pixmap(side, side).scaled(side, side, Qt::KeepAspectRatio,
                                                                    Qt::SmoothTransformation));
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(qMax(7, side * (label.size() > 2 ? 5 : 6) / 10));
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const int height = qMin(side, metrics.height());
        const int width = qMin(side, qMax(height, metrics.horizontalAdvance(label) + height / 3));
        const QRectF badge(side - width, side - height, width, height);
        QPainterPath shape;
        shape.addRoundedRect(badge, height / 2.0, height / 2.0);
        painter.fillPath(shape, QColor(200, 0, 0));
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, label);
        painter.end();
        badged.addPixmap(pixmap);
    }
    return badged;
}

} // namespace IconBadge
