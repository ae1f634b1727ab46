// Sounds through libcanberra, the desktop's event-sound library.
//
// Whether there is an audio output is decided from the system's state,
// never by playing: a sound server that would swallow a sound without ever
// finishing it must not be mistaken for a speaker. The rule: there is an
// output when a PulseAudio (or PipeWire-Pulse) server is reachable, that is
// a server named in $PULSE_SERVER (a unix socket that accepts a connection,
// or any network server) or, without $PULSE_SERVER, the socket
// $XDG_RUNTIME_DIR/pulse/native accepting a connection; or when ALSA has a
// sound card with a playback device (a "playback" line in /proc/asound/pcm
// and a card listed in /proc/asound/cards).
#pragma once

#include "platform/sound.h"

#include <QString>

struct ca_context;

namespace zk {

// What the audio-output rule looks at; tests pass a made-up one.
struct AudioEnvironment {
    QString pulse_server;    // $PULSE_SERVER, empty when unset
    QString runtime_dir;     // $XDG_RUNTIME_DIR, empty when unset
    QString asound_dir = QStringLiteral("/proc/asound");

    // The environment of this process.
    static AudioEnvironment from_process();
};

class CanberraSound : public Sound {
public:
    CanberraSound() = default;
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    bool has_audio_output() override;
    // Hands the file to libcanberra and returns at once; false when there is
    // no audio output, the file is missing, or libcanberra refused it.
    bool play_wave_async(const QString& path) override;
    // The desktop bell; on a terminal-only system a BEL on a terminal stderr.
    void beep() override;

    // The audio-output rule above, applied to an environment.
    static bool audio_output_present(const AudioEnvironment& environment);

private:
    // The sound context, opened on first use; nullptr when that failed.
    ca_context* context();

    ca_context* context_ = nullptr;
    bool context_tried_ = false;
};

} // namespace zk
