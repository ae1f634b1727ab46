// Event sounds: the interface the program plays through.
//
// Whether there is an audio output is decided before anything is played;
// a wave file plays asynchronously; the standard beep is the desktop bell.
// The program installs the desktop's sound library (CanberraSound); until
// then there is no audio output and the beep rings the terminal.
#pragma once

#include <QString>

namespace zk {

class Sound {
public:
    virtual ~Sound() = default;
    virtual bool has_audio_output() = 0;
    // Starts playing the file and returns at once; false if it could not start.
    virtual bool play_wave_async(const QString& path) = 0;
    virtual void beep() = 0;
};

Sound& sound();
Sound* install_sound(Sound* sound);

// A BEL on standard error when that is a terminal: the bell of a system
// without sound.
void ring_terminal_bell();

} // namespace zk
