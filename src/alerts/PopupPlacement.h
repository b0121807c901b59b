// Where the next popup window goes, and where an object menu opens: plain
// arithmetic on rectangles, in absolute screen coordinates. Every rectangle
// of a window includes the frame the window manager puts around it.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace PopupPlacement {

// Popups one over the other, each a little further down and to the right.
struct Cascade
{
    // From the top-left corner of the screen's free area.
    QPoint offset{100, 100};
};

// Moves the cascade on by one step and returns the top-left corner of a
// window of size `window` placed there. The cascade wraps before a window
// would reach past `area`; a window larger than the area keeps to its
// top-left corner.
QPoint step(Cascade &state, const QRect &area, const QSize &window);

// The first place, column by column from the top-left corner of `area`,
// where a window of `size` lies wholly inside `area` and meets none of
// `taken`. False when there is none.
bool findFreePlace(const QRect &area, const QList<QRect> &taken, const QSize &size, QPoint *place);

struct Decision
{
    // True: the change goes into the summary of the changes that found no
    // room, whose place is `position` when it is not open yet.
    bool toSummary = false;
    QPoint position;
};

// Side by side: a popup of `window` goes to a free place as long as one is
// left for the summary (`summary`, its size) besides it; once there is not,
// the change goes into the summary, which takes the place kept for it.
// `summaryOpen`: the summary is already on the screen (and in `taken`).
Decision placeBesideOthers(const QRect &area, const QList<QRect> &taken, const QSize &window, const QSize &summary,
                           bool summaryOpen);

// Top-left corner for a menu of size `menu` opened at the cursor: to the left
// of it near the right edge, above it near the bottom, never off the top or
// the left.
QPoint menuPosition(const QPoint &cursor, const QSize &menu, const QSize &screen);

} // namespace PopupPlacement
