// A key's fingerprint as people read it aloud or compare it by eye: upper
// case hex in groups of four, so no one has to count 64 characters.
#pragma once

#include <QByteArray>
#include <QString>

namespace zk {

// "3F2A 9C01 ..."; with groups_per_line above 0, a line break after each
// that many groups.
QString fingerprint_text(const QByteArray& fingerprint, int groups_per_line = 0);

} // namespace zk
