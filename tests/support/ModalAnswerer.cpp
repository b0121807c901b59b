/*
 * Polls the top-level widgets every 20 ms, records each newly visible message box and answers it
 * in a later event-loop pass. Being timer-driven, it also works while a box blocks the test in its
 * own nested event loop.
 */
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

ModalAnswerer::ModalAnswerer(QMessageBox::StandardButton fallback, QObject *parent)
    : QObject(parent)
    , fallback(fallback)
{
    connect(&timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer.start(20);
}

QStringList ModalAnswerer::texts() const
{
    QStringList result;
    for (const Box &box : seen)
        result.append(box.text);
    return result;
}

void ModalAnswerer::poll()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible() || box->property("vigitrayAnswered").toBool())
            continue;
        // The mark stays on the box, so one still open at the next tick is not recorded twice and
        // takes no second queued answer.
        box->setProperty("vigitrayAnswered", true);
        seen.append({box->windowTitle(), box->text(), box->icon(), box->textFormat()});
        const QMessageBox::StandardButton answer = answers.isEmpty() ? fallback : answers.takeFirst();
        // Turns null if the box is destroyed before the deferred answer runs.
        QPointer<QMessageBox> guard(box);
        QTimer::singleShot(0, this, [guard, answer] {
            if (!guard)
                return;
            if (answer == QMessageBox::NoButton) {
                guard->reject();
                return;
            }
            QAbstractButton *button = guard->button(answer);
            if (button)
                button->click();
            else
                guard->reject();
        });
    }
}
