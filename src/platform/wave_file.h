// Whether a file is a wave file the sound service can play.
//
// The sound library plays uncompressed PCM wave files of 8 or 16 bits per
// sample; anything else it refuses, and only when the sound is due. A file
// chosen as the ring sound is checked here when it is chosen instead.
#pragma once

#include <QString>

namespace zk {

// Empty when path is a playable wave file, else why not, as a short clause
// that fits after "cannot be played: " ("it is not a wave file").
QString wave_file_problem(const QString& path);

} // namespace zk
