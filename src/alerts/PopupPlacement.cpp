#include "PopupPlacement.h"

namespace PopupPlacement {

namespace {

const int popupWidth = 280;
const int cascadeStep = 15;
const int wrapHome = 100;
// With windows side by side, every other wrap starts half a window further on,
// so the new row or column does not cover the one before it exactly.
const int wrapShiftedX = 380;
const int wrapShiftedY = 221;
// Room kept free at the right and bottom edges.
const int rightMargin = 400;
const int bottomMargin = 220;

} // namespace

void step(Cascade &state, const QSize &screen, bool avoidOverlapping, const QSize &frameExtra)
{
    int x = state.position.x();
    int y = state.position.y();

    if (x > screen.width() - rightMargin) {
        x = (!avoidOverlapping || state.flagX) ? wrapHome : wrapShiftedX;
        state.flagX = !state.flagX;
    } else {
        x += avoidOverlapping ? popupWidth + frameExtra.width() : cascadeStep;
    }

    if (y > screen.height() - bottomMargin) {
        y = (!avoidOverlapping || state.flagY) ? wrapHome : wrapShiftedY;
        state.flagY = !state.flagY;
    } else {
        y += avoidOverlapping ? state.lastHeight + frameExtra.height() : cascadeStep;
    }

    state.position = QPoint(x, y);
}

QPoint menuPosition(const QPoint &cursor, const QSize &menu, const QSize &screen)
{
    int x = cursor.x();
    if (cursor.x() + menu.width() > screen.width())
        x = cursor.x() - menu.width();
    if (x < 0)
        x = 0;

    int y = cursor.y();
    if (cursor.y() + menu.height() > screen.height())
        y = cursor.y() - menu.height();
    if (y < 0)
        y = 0;

    return QPoint(x, y);
}

} // namespace PopupPlacement
