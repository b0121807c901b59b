#include "PopupPlacement.h"

#include <algorithm>

namespace PopupPlacement {

namespace {

const int cascadeStep = 15;
const int wrapHome = 100;
// The cascade goes back to its start once it comes this near the right or
// bottom edge, so that its windows keep clear of a panel in the corner.
const int rightMargin = 400;
const int bottomMargin = 220;

int wrapped(int offset, int room, int window, int margin)
{
    if (offset > room - margin)
        offset = wrapHome;
    if (offset + window > room)
        offset = std::max(0, std::min(wrapHome, room - window));
    return offset;
}

QList<int> sortedUnique(QList<int> values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

} // namespace

QPoint step(Cascade &state, const QRect &area, const QSize &window)
{
    const int x = wrapped(state.offset.x() + cascadeStep, area.width(), window.width(), rightMargin - cascadeStep);
    const int y = wrapped(state.offset.y() + cascadeStep, area.height(), window.height(), bottomMargin - cascadeStep);
    state.offset = QPoint(x, y);
    return area.topLeft() + state.offset;
}

bool findFreePlace(const QRect &area, const QList<QRect> &taken, const QSize &size, QPoint *place)
{
    // A free place, if there is one, can be moved left and up until it meets
    // an edge of the area or of a window: only those lines need trying.
    QList<int> xs{area.left()};
    QList<int> ys{area.top()};
    for (const QRect &rect : taken) {
        xs << rect.left() << rect.right() + 1;
        ys << rect.top() << rect.bottom() + 1;
    }
    for (int x : sortedUnique(xs)) {
        for (int y : sortedUnique(ys)) {
            const QRect candidate(QPoint(x, y), size);
            if (!area.contains(candidate))
                continue;
            if (std::none_of(taken.begin(), taken.end(),
                             [&candidate](const QRect &rect) { return rect.intersects(candidate); })) {
                *place = candidate.topLeft();
                return true;
            }
        }
    }
    return false;
}

Decision placeBesideOthers(const QRect &area, const QList<QRect> &taken, const QSize &window, const QSize &summary,
                           bool summaryOpen)
{
    Decision decision;
    QPoint place;
    if (findFreePlace(area, taken, window, &place)) {
        QPoint kept;
        if (summaryOpen || findFreePlace(area, QList<QRect>(taken) << QRect(place, window), summary, &kept)) {
            decision.position = place;
            return decision;
        }
    }
    decision.toSummary = true;
    if (!summaryOpen && !findFreePlace(area, taken, summary, &decision.position))
        decision.position = area.topLeft();
    return decision;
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
