// Which files the installer copies, decided from the platform's version.
#pragma once

#include <QString>
#include <QStringList>

namespace zk {

enum class FileSet { bits16, bits32, refused };

// The set for a version (two 16-bit halves) and the window-system flags.
FileSet choose_file_set(quint32 version, quint32 win_flags);

// The program and help files of a set, in copying order (the 32-bit
// program's module, zndrk32-desktop.so, goes beside its launcher).
QStringList files_of_set(FileSet set);

// The shared controls library the 16-bit set places when it can be found.
inline const QString ctl3d_name = QStringLiteral("ctl3d.dll");

} // namespace zk
