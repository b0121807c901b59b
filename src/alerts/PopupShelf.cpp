/*
 * Gives a finished but hidden popup a place and shows it, queues it, or swaps it for a count in
 * the overflow window. show() first drops popups that have gone, then follows one of three paths:
 * the queue, the cascade, or a search for free room. track() watches the popups on the screen, and
 * the end of one lets showNextWaiting() bring up the next in the queue.
 */
#include "PopupShelf.h"

#include "OverflowWindow.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QWidget>

Q_DECLARE_LOGGING_CATEGORY(lcAlerts)

namespace {

QRect frameRect(const QWidget *window, const QSize &frameExtra)
{
    // Before the window manager has framed it, a window's frame geometry is
    // its own: add the frame it will get.
    const QRect frame = window->frameGeometry();
    // A 280x121 window with an unframed geometry and an extra of 4x30 counts as 284x151; once
    // framed, its own geometry is used.
    if (frame.size() == window->size())
        return QRect(frame.topLeft(), frame.size() + frameExtra);
    return frame;
}

} // namespace

PopupShelf::PopupShelf(QObject *parent)
    : QObject(parent)
{
}

PopupShelf::~PopupShelf() = default;

void PopupShelf::forgetClosed()
{
    // A hidden popup counts as closed here. Those in `waiting` are hidden by design, so from that
    // list only deleted ones are dropped.
    open.removeIf([](const QPointer<QWidget> &popup) { return !popup || !popup->isVisible(); });
    waiting.removeIf([](const QPointer<QWidget> &popup) { return !popup; });
}

void PopupShelf::track(QWidget *popup)
{
    open << popup;
    // A popup closed or deleted frees its place, and lets the next waiting one in.
    connect(popup, &QObject::destroyed, this, [this] {
        forgetClosed();
        if (oneAtATime)
            showNextWaiting();
    });
}

bool PopupShelf::show(QWidget *popup, const QRect &area, const QSize &frameExtra, int changes, int problems,
                      bool stayOnTop)
{
    forgetClosed();
    QSize extra = frameExtra;
    // Takes the largest frame seen so far, width and height separately: a guess of 0x0 grows to
    // 4x30 once an open popup has such a frame.
    for (const QPointer<QWidget> &shown : std::as_const(open))
        extra = extra.expandedTo(shown->frameGeometry().size() - shown->size());
    const QSize size = popup->size().expandedTo(popup->minimumSizeHint()) + extra;

    if (oneAtATime) {
        waiting << popup;
        if (open.isEmpty())
            showNextWaiting();
        // True here may also mean that the popup was only queued; area and size play no part.
        return true;
    }
    if (!avoidOverlapping) {
        popup->move(PopupPlacement::step(cascade, area, size));
        track(popup);
        popup->show();
        return true;
    }

    QList<QRect> taken;
    for (const QPointer<QWidget> &shown : std::as_const(open))
        taken << frameRect(shown, extra);
    if (overflow)
        taken << frameRect(overflow, extra);
    const PopupPlacement::Decision decision =
        PopupPlacement::placeBesideOthers(area, taken, size, OverflowWindow::fixedSize() + extra, overflow);
    if (!decision.toSummary) {
        popup->move(decision.position);
        track(popup);
        popup->show();
        return true;
    }

    // The caller's pointer is dead from here on, so anything needed from the popup must be passed
    // in as `changes` and `problems`.
    delete popup;
    if (!overflow) {
        overflow = new OverflowWindow(stayOnTop);
        connect(overflow, &OverflowWindow::problemsWindowRequested, this, &PopupShelf::problemsWindowRequested);
        overflow->move(decision.position);
        overflow->show();
    }
    overflow->add(changes, problems);
    qCDebug(lcAlerts) << "no room for another popup:" << overflow->count() << "changes in the overflow window";
    return false;
}

void PopupShelf::showNextWaiting()
{
    forgetClosed();
    if (!open.isEmpty() || waiting.isEmpty())
        return;
    // Oldest first. track() puts it into `open` before it is shown, and its destruction calls this
    // method again.
    QWidget *next = waiting.takeFirst();
    track(next);
    next->show();
}

void PopupShelf::closeAll()
{
    waiting.clear();
    if (overflow)
        overflow->close();
}

QList<QWidget *> PopupShelf::openPopups() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &popup : open)
        if (popup && popup->isVisible())
            out << popup;
    return out;
}
