// The choice between the 16-bit and the 32-bit file set.
#include "setup/file_set.h"

#include "setup/setup_platform.h"

namespace zk {

// Unpacks the version, major in the lowest byte and minor in the next, and lets its top bit decide
// which rule picks the file set.
FileSet choose_file_set(quint32 version, quint32 win_flags) {
    const unsigned major = version & 0xFFu;
    const unsigned minor = (version >> 8) & 0xFFu;
    const bool dos_high_bit = (version & 0x80000000u) != 0;
    if (!dos_high_bit) {
        // With the top bit clear, 0x5F03 reads as major 3, minor 95 and gets the 32-bit set even
        // without WF_WINNT.
        if ((win_flags & WF_WINNT) != 0 || (major == 3 && minor == 95))
            return FileSet::bits32;
        return FileSet::bits16;
    }
    return major == 4 ? FileSet::bits32 : FileSet::refused;
}

QStringList files_of_set(FileSet set) {
    switch (set) {
    case FileSet::bits16:
        return {QStringLiteral("zndrk16"), QStringLiteral("zndrk16.hlp")};
    case FileSet::bits32:
        return {QStringLiteral("zndrk32"), QStringLiteral("zndrk32-desktop.so"),
                QStringLiteral("zndrk32.hlp")};
    // A refused platform gets an empty list.
    case FileSet::refused:
        break;
    }
    return {};
}

} // namespace zk
