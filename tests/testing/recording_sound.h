// RecordingSound: a sound service that plays nothing and remembers what it
// was asked. Installs itself for its lifetime.
#pragma once

#include "platform/sound.h"

#include <QString>
#include <vector>

namespace zk::test {

class RecordingSound : public Sound {
public:
    RecordingSound();
    ~RecordingSound() override;
    RecordingSound(const RecordingSound&) = delete;
    RecordingSound& operator=(const RecordingSound&) = delete;

    bool has_audio_output() override { return output; }
    bool play_wave_async(const QString& path) override;
    void beep() override { ++beeps; }

    bool output = false; // is there an audio output
    bool plays = true;   // does a wave file start
    std::vector<QString> played;
    int beeps = 0;

private:
    Sound* previous_;
};

} // namespace zk::test
