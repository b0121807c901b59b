// Records the playing state of a sound effect at every change: true then
// false is one playback to its end.
#pragma once

#include <QList>
#include <QObject>
#include <QSoundEffect>

struct PlaybackLog
{
    explicit PlaybackLog(QSoundEffect *effect)
    {
        QObject::connect(effect, &QSoundEffect::playingChanged, &context,
                         [this, effect] { states << effect->isPlaying(); });
    }
    bool playedThrough() const { return states.size() >= 2 && states.first() && !states.last(); }

    QList<bool> states;
    QObject context;
};
