// Event sounds through the desktop's sound library (libcanberra).
//
// Whether there is an audio output is decided before anything is played;
// a wave file plays asynchronously; the standard beep is the desktop bell.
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

} // namespace zk
