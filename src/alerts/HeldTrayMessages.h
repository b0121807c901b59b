// Tray messages raised while nothing can show them: no notification server,
// and no tray that draws balloons (none at all, one that has gone away, or a
// StatusNotifier panel, whose messages go to the notification server). They
// wait here until a way to show them appears, then come out as one message
// that tells them all in order, since a balloon replaces the one before.
#pragma once

#include "TrayMessage.h"

#include <QCoreApplication>
#include <QList>

class HeldTrayMessages
{
    Q_DECLARE_TR_FUNCTIONS(HeldTrayMessages)

public:
    // A run without any way to show messages for days keeps the newest of them.
    static constexpr int capacity = 200;
    // The one message out tells the newest of them in full, and how many
    // came before.
    static constexpr int toldInFull = 10;

    void hold(const TrayMessage &message);
    // A message taken out earlier that could not be shown after all: it
    // goes before those held since.
    void putBack(const TrayMessage &message);
    bool isEmpty() const { return messages.isEmpty() && dropped == 0; }
    int size() const { return int(messages.size()) + dropped; }

    // All of them in one message, and none held any more: a single one as it
    // was; several under a title that counts them, each with its own title,
    // oldest first, with the most serious icon and the longest time.
    TrayMessage takeAll();

private:
    QList<TrayMessage> messages;
    int dropped = 0;
};
