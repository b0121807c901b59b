// Reads each message box a test provokes while it is open: its title, text
// and the texts of its standard buttons (Yes, No, Cancel, OK, in that
// order), lets the test look at the box (a screenshot, say), then clicks
// the given answer.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

class BoxReader
{
public:
    struct Box
    {
        QString title;
        QString text;
        QStringList buttons;
    };

    explicit BoxReader(QMessageBox::StandardButton answer, std::function<void(QMessageBox *)> inspect = {})
        : answer(answer)
        , inspect(std::move(inspect))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start(20);
    }

    QList<Box> boxes;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("vigitrayRead").toBool())
            return;
        box->setProperty("vigitrayRead", true);
        Box seen{box->windowTitle(), box->text(), {}};
        for (QMessageBox::StandardButton which :
             {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
            if (QAbstractButton *button = box->button(which))
                seen.buttons << button->text();
        }
        boxes << seen;
        if (inspect)
            inspect(box);
        QPointer<QMessageBox> guard(box);
        const QMessageBox::StandardButton chosen = answer;
        QTimer::singleShot(0, box, [guard, chosen] {
            if (guard && guard->button(chosen))
                guard->button(chosen)->click();
            else if (guard)
                guard->reject();
        });
    }

    QMessageBox::StandardButton answer;
    std::function<void(QMessageBox *)> inspect;
    QTimer timer;
};
