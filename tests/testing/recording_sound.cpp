// The recording sound service.
#include "recording_sound.h"

namespace zk::test {

// Takes the sound service's place while it lives, noting each wave path and returning plays as the
// result.
RecordingSound::RecordingSound() : previous_(install_sound(this)) {}

RecordingSound::~RecordingSound() { install_sound(previous_); }

bool RecordingSound::play_wave_async(const QString& path) {
    played.push_back(path);
    return plays;
}

} // namespace zk::test
