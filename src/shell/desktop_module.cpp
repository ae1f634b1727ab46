// Loading the desktop part.
#include "desktop_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <dlfcn.h>

#ifndef ZK_MODULE_DIR_FROM_BIN
#define ZK_MODULE_DIR_FROM_BIN "../lib/zandrik"
#endif

namespace zk {
namespace {

// The folder of the running executable, from the kernel (not argv[0]).
QString program_folder() {
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

} // namespace

QStringList desktop_module_paths(const QString& folder) {
    return {QDir::cleanPath(folder + QLatin1Char('/') + desktop_module_name),
            QDir::cleanPath(folder + QStringLiteral("/" ZK_MODULE_DIR_FROM_BIN "/") +
                            desktop_module_name)};
}

int run_desktop_module(int& argc, char** argv) {
    const QString folder = program_folder();
    const QStringList paths = desktop_module_paths(folder.isEmpty() ? QStringLiteral(".") : folder);
    QString found;
    for (const QString& path : paths) {
        if (QFileInfo(path).isFile()) {
            found = path;
            break;
        }
    }
    if (found.isEmpty()) {
        std::fprintf(stderr,
                     "zndrk32: its desktop part %s is missing (looked in %s and %s); install "
                     "Zandrik again.\n",
                     qPrintable(desktop_module_name), qPrintable(QFileInfo(paths[0]).path()),
                     qPrintable(QFileInfo(paths[1]).path()));
        return 1;
    }
    void* module = ::dlopen(QFile::encodeName(found).constData(), RTLD_NOW | RTLD_LOCAL);
    const auto entry =
        module ? reinterpret_cast<DesktopMain>(::dlsym(module, desktop_module_entry)) : nullptr;
    if (!entry) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "zndrk32: cannot load its desktop part: %s\n",
                     why ? why : qPrintable(found));
        return 1;
    }
    // Never unloaded: its static objects end with the process.
    return entry(&argc, argv);
}

} // namespace zk
