// Small helpers for end-to-end tests on a real display: where screenshots
// go, and whether a window is really on screen.
#pragma once

#include "TestMain.h"

#include <QDir>
#include <QString>
#include <QWidget>
#include <QWindow>

#ifndef VIGITRAY_ARTIFACTS_DIR
#define VIGITRAY_ARTIFACTS_DIR "artifacts"
#endif

namespace DesktopTest {

// The path of a screenshot among the test's artifacts; the directory is made.
inline QString artifact(const QString &name)
{
    QDir().mkpath(QStringLiteral(VIGITRAY_ARTIFACTS_DIR));
    return QStringLiteral(VIGITRAY_ARTIFACTS_DIR "/") + name;
}

// Shown and mapped by the X server: what is drawn there can be clicked.
inline bool isExposed(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed();
}

using TestSupport::visibleTopLevel;

} // namespace DesktopTest
