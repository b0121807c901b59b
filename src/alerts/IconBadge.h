// The tray icon with the number of unhandled problems in a small badge in
// its lower right corner: white figures on dark blue, "99+" above 99, no
// badge at 0. The badge stays within the lower part of the icon, so that the
// state icon under it is still told apart at 16 pixels, and its blue is far
// from every state icon's colours (white, red, grey, the black mark).
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace IconBadge {

// What the badge says; empty when there is none.
QString text(int count);

// The badge's ground.
QColor colour();

// How the tray shows an icon smaller than its place, which the badged icon
// must do alike so that the state icon stays as it was: in an X11 tray the
// toolkit draws the icon itself, at its own size in the middle; panels that
// take the icon over D-Bus (StatusNotifierItem) enlarge it to their size.
enum class Fit { Centred, Enlarged };

// `icon` as the tray shows it in a square of `side` pixels, without a badge.
QPixmap plain(const QIcon &icon, int side, Fit fit);

// `icon` with the badge for `count`, in a square of `side` pixels.
QPixmap badged(const QIcon &icon, int count, Fit fit, int side);

// `icon` with the badge for `count`, drawn at every size the tray may ask for.
QIcon withCount(const QIcon &icon, int count, Fit fit);

} // namespace IconBadge
