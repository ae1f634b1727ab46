// The sound slot. Unless something else is installed there is no audio
// output, and the beep rings the terminal.
#include "sound.h"

#include "service_slot.h"

#include <unistd.h>

namespace zk {

namespace {

class TerminalBellSound : public Sound {
public:
    bool has_audio_output() override { return false; }
    bool play_wave_async(const QString&) override { return false; }
    void beep() override { ring_terminal_bell(); }
};

TerminalBellSound terminal_bell_sound;
ServiceSlot<Sound> sound_slot;

} // namespace

// The installed sound service, or the terminal's bell.
Sound& sound() { return sound_slot.get(terminal_bell_sound); }

// Installs a sound service (nullptr: back to the terminal's bell) and returns the previous one.
Sound* install_sound(Sound* sound) { return sound_slot.install(sound); }

void ring_terminal_bell() {
    if (::isatty(STDERR_FILENO)) {
        const ssize_t written = ::write(STDERR_FILENO, "\a", 1);
        static_cast<void>(written);
    }
}

} // namespace zk
