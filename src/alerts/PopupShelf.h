// Keeps track of the alert popups on the screen and puts each new one where
// it fits: beside the open ones so that none overlaps another or leaves the
// screen's free area, or in a cascade when overlapping is allowed. A change
// that finds no room is counted in one overflow window instead. Where
// windows cannot be placed at all (Wayland) it shows them one at a time.
#pragma once

#include "OverflowWindow.h"
#include "PopupPlacement.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

class PopupShelf : public QObject
{
    Q_OBJECT

public:
    explicit PopupShelf(QObject *parent = nullptr);
    ~PopupShelf() override;

    void setAvoidOverlapping(bool avoid) { avoidOverlapping = avoid; }
    // The compositor decides where windows go: one popup at a time, the
    // next once it is closed.
    void setOneAtATime(bool one) { oneAtATime = one; }

    // Shows `popup` (made but not shown yet) inside `area`, the free area of
    // the screen of the tray icon. `frameExtra` is what the window manager's
    // frame adds to a window's size, as far as known. When there is no room
    // the popup is deleted and its `changes` (`problems` of them problems)
    // go into the overflow window. True when the popup was shown.
    bool show(QWidget *popup, const QRect &area, const QSize &frameExtra, int changes, int problems,
              bool stayOnTop);
    // Closes the overflow window and forgets the popups waiting their turn;
    // the popups close themselves on the owner's "close all".
    void closeAll();

    QList<QWidget *> openPopups() const;
    OverflowWindow *overflowWindow() const { return overflow; }

signals:
    void problemsWindowRequested();

private:
    void forgetClosed();
    void track(QWidget *popup);
    void showNextWaiting();

    bool avoidOverlapping = true;
    bool oneAtATime = false;
    PopupPlacement::Cascade cascade;
    QList<QPointer<QWidget>> open;
    QList<QPointer<QWidget>> waiting;
    QPointer<OverflowWindow> overflow;
};
