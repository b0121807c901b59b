// The tray icon with the number of unhandled problems in a small badge in
// its lower right corner: white figures on red, "99+" above 99, no badge at 0.
#pragma once

#include <QIcon>
#include <QString>

namespace IconBadge {

// What the badge says; empty when there is none.
QString text(int count);

// `icon` with the badge for `count`, drawn at every size the tray may ask for.
QIcon withCount(const QIcon &icon, int count);

} // namespace IconBadge
