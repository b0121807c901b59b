// Records the sounds the alerts play of one kind (problem or recovery): the
// file of each, its playing state at every change (true then false is one
// playback to its end), and how many of them have been released again.
#pragma once

#include "TrayAlerts.h"

#include <QList>
#include <QObject>
#include <QSoundEffect>
#include <QUrl>

class PlaybackLog : public QObject
{
public:
    PlaybackLog(TrayAlerts &alerts, bool recovery)
    {
        connect(&alerts, &TrayAlerts::soundCreated, this, [this, recovery](QSoundEffect *effect, bool kind) {
            if (kind != recovery)
                return;
            ++created;
            sources << effect->source();
            connect(effect, &QSoundEffect::playingChanged, this, [this, effect] { states << effect->isPlaying(); });
            connect(effect, &QObject::destroyed, this, [this] { ++released; });
        });
    }

    // Whole playbacks seen so far: a start followed by its end.
    int playedThrough() const
    {
        int count = 0;
        for (int i = 1; i < states.size(); ++i)
            if (states.at(i - 1) && !states.at(i))
                ++count;
        return count;
    }
    bool allReleased() const { return released == created; }

    QList<bool> states;
    QList<QUrl> sources;
    int created = 0;
    int released = 0;
};
