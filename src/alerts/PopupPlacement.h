// Where the next popup window goes, and where an object menu opens: plain
// arithmetic on screen sizes, in absolute screen coordinates.
#pragma once

#include <QPoint>
#include <QSize>

namespace PopupPlacement {

struct Cascade
{
    QPoint position;
    // One alternating flag per axis: which column or row a wrap goes back to
    // when the windows are set side by side.
    bool flagX = true;
    bool flagY = true;
    // Height of the window placed last: a popup with the plugin's output is
    // taller than the plain one, and the next window goes below all of it.
    int lastHeight = 121;
};

// Moves `state.position` to the place of the next window. `frameExtra` is
// what the window manager's frame adds to the configuration window (its
// frame size minus its size); it only matters with `avoidOverlapping`.
void step(Cascade &state, const QSize &screen, bool avoidOverlapping, const QSize &frameExtra);

// Top-left corner for a menu of size `menu` opened at the cursor: to the left
// of it near the right edge, above it near the bottom, never off the top or
// the left.
QPoint menuPosition(const QPoint &cursor, const QSize &menu, const QSize &screen);

} // namespace PopupPlacement
