#pragma once

#include "shell/soundplayer.h"

#include <QString>

#include <memory>
#include <optional>

// Event sounds through libcanberra, which finds the sound in the desktop's sound theme (the
// freedesktop theme as a fallback) and plays it through PulseAudio, PipeWire's PulseAudio
// service or ALSA, whichever the library's drivers reach.
//
// The library may wait (opening a sound device, reaching a sound server), so every call to it is
// made on a thread of its own; play() only hands the request over. Requests that come while one
// is being handed to the library are not queued up: only the newest waits. The first time the
// library refuses a sound (no driver, no sound device or server, no such sound in the theme),
// one line goes to the log and the player stops trying for the rest of the session.
//
// @code
//   CanberraSoundPlayer sound({"Tessarin", "io.github.tessarin.Tessarin", "tessarin"});
//   sound.play("message-new-instant", "Opal moved white 7");
// @endcode
class CanberraSoundPlayer : public SoundPlayer
{
public:
    struct Identity
    {
        QString appName;
        QString appId;    // the desktop entry's name, reverse-DNS
        QString iconName; // an icon of the desktop's theme
    };

    explicit CanberraSoundPlayer(Identity identity);
    ~CanberraSoundPlayer() override; // ends the thread; a sound still playing is cut short

    void play(const QString &eventId, const QString &description) override;

    // What the library answered to the last sound handed to it (0 for success, a negative
    // CA_ERROR code otherwise); empty until it answered one. For tests.
    std::optional<int> lastResult() const;
    // Whether the player gave up after a refusal.
    bool gaveUp() const;
    // Waits up to timeoutMs until no request waits for the library. For tests.
    bool waitIdle(int timeoutMs) const;

private:
    struct Shared;
    // The library's thread, until the player ends or gives up.
    static void serve(const std::shared_ptr<Shared> &shared);
    std::shared_ptr<Shared> m_shared;
};
