#include "IconBadge.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace IconBadge {

namespace {

// The badge's width may not pass this share of the icon, which "99+" would
// at 16 pixels in a plain bold face: wider labels are drawn narrower.
constexpr qreal widestShare = 0.8;

// A bold face whose figures are `figureHeight` pixels high as the font draws
// them, narrowed as far as needed for `label` to be no wider than `room`.
// Hinted, and up to 10 pixels not smoothed: smoothed figures that small blur
// into the badge, "99+" above all.
QFont figureFont(const QString &label, int figureHeight, qreal room)
{
    QFont font;
    font.setBold(true);
    font.setHintingPreference(QFont::PreferFullHinting);
    if (figureHeight <= 10)
        font.setStyleStrategy(QFont::NoAntialias);
    int pixelSize = figureHeight;
    font.setPixelSize(pixelSize);
    while (QFontMetrics(font).tightBoundingRect(QStringLiteral("0")).height() < figureHeight
           && pixelSize < figureHeight * 2)
        font.setPixelSize(++pixelSize);
    for (int stretch = 95; stretch >= 50 && QFontMetrics(font).tightBoundingRect(label).width() > room; stretch -= 5)
        font.setStretch(stretch);
    return font;
}

} // namespace

QString text(int count)
{
    if (count <= 0)
        return QString();
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QColor colour()
{
    return QColor(0x0b, 0x2d, 0xb8);
}

QPixmap plain(const QIcon &icon, int side, Fit fit)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (fit == Fit::Centred)
        icon.paint(&painter, pixmap.rect());
    else
        painter.drawPixmap(0, 0, icon.pixmap(side, side).scaled(side, side, Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation));
    return pixmap;
}

QPixmap badged(const QIcon &icon, int count, Fit fit, int side)
{
    QPixmap pixmap = plain(icon, side, fit);
    const QString label = text(count);
    if (label.isEmpty())
        return pixmap;

    // Figures three tenths of the icon high, never under 5 pixels; a margin
    // of a pixel around them, two on large icons.
    const int margin = side >= 32 ? 2 : 1;
    const int figureHeight = qMax(5, int(std::lround(side * 0.3)));
    const QFont font = figureFont(label, figureHeight, side * widestShare - 2 * margin);
    const QRect ink = QFontMetrics(font).tightBoundingRect(label);
    const int height = figureHeight + 2 * margin;
    const int width = qMax(height, ink.width() + 2 * margin + (label.size() > 1 ? 1 : 0));
    const QRect badge(side - width, side - height, width, height);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(badge), height / 2.0, height / 2.0);
    painter.fillPath(shape, colour());
    // The ink in the middle of the badge, on whole pixels.
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QPoint inkCorner(badge.left() + (width - ink.width()) / 2, badge.top() + (height - ink.height()) / 2);
    painter.drawText(inkCorner - ink.topLeft(), label);
    return pixmap;
}

QIcon withCount(const QIcon &icon, int count, Fit fit)
{
    if (text(count).isEmpty())
        return icon;
    QIcon result;
    for (const int side : {16, 22, 24, 32, 48, 64})
        result.addPixmap(badged(icon, count, fit, side));
    return result;
}

} // namespace IconBadge
