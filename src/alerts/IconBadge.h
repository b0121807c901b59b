// The tray icon with the number of unhandled problems in a small badge in
// its lower right corner: white figures on red, "99+" above 99, no badge at 0.
#pragma once

#include <QIcon>
#include <QString>

namespace IconBadge {

// What the badge says; empty when there is none.
QString text(int count);

// How the tray shows an icon smaller than its place, which the badged icon
// must do alike so that the state icon stays as it was: in an X11 tray the
// toolkit draws the icon itself, at its own size in the middle; panels that
// take the icon over D-Bus (StatusNotifierItem) enlarge it to their size.
enum class Fit { Centred, Enlarged };

// `icon` with the badge for `count`, drawn at every size the tray may ask for.
QIcon withCount(const QIcon &icon, int count, Fit fit);

} // namespace IconBadge
