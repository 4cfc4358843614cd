#pragma once

#include <QString>

// Plays an event sound of the desktop's sound theme, by the freedesktop sound names
// ("message-new-instant"). A call returns at once, whatever becomes of
// the sound: no sound service, no sound card or a slow one never delays the caller.
//
// The program's player is CanberraSoundPlayer; tests give the window one that records.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // description says what happened, for the sound service's log and for its users who cannot
    // hear it.
    virtual void play(const QString &eventId, const QString &description) = 0;
};
