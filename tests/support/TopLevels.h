// The program's visible top-level windows of one kind (dialogs, popups,
// message boxes), as a test looks for what has just opened.
#pragma once

#include <QApplication>
#include <QList>
#include <QWidget>

template<typename Window>
QList<Window *> visibleTopLevels()
{
    QList<Window *> out;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<Window *>(widget); window && window->isVisible())
            out << window;
    return out;
}

template<typename Window>
Window *visibleTopLevel()
{
    return visibleTopLevels<Window>().value(0);
}
