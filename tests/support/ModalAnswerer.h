// Answers the message boxes a test provokes: every box that shows up is
// recorded (title, text) and closed with the next queued button, or with the
// default answer when nothing is queued.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        Qt::TextFormat textFormat;
    };

    explicit ModalAnswerer(QMessageBox::StandardButton fallback = QMessageBox::Ok, QObject *parent = nullptr);

    void queue(QMessageBox::StandardButton button) { answers.append(button); }
    // Closes boxes with the window frame's close button instead (Escape).
    void queueClose() { answers.append(QMessageBox::NoButton); }

    const QList<Box> &boxes() const { return seen; }
    QStringList texts() const;
    void clear() { seen.clear(); }

private:
    void poll();

    QTimer timer;
    QList<QMessageBox::StandardButton> answers;
    QMessageBox::StandardButton fallback;
    QList<Box> seen;
};
