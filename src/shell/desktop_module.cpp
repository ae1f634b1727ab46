// Loading the program's full part.
#include "desktop_module.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ZK_MODULE_DIR_FROM_BIN
#define ZK_MODULE_DIR_FROM_BIN "../lib/zandrik"
#endif

namespace zk {
namespace {

// The folder of the running executable, from the kernel (not argv[0]);
// "." when the kernel does not say.
void program_folder(char (&folder)[PATH_MAX]) {
    const ssize_t size = ::readlink("/proc/self/exe", folder, sizeof folder - 1);
    folder[size > 0 ? size : 0] = '\0';
    char* slash = std::strrchr(folder, '/');
    if (!slash) {
        std::strcpy(folder, ".");
        return;
    }
    slash[slash == folder ? 1 : 0] = '\0';
}

// Removes the "." and ".." steps of an absolute path in place, as written
// (the folder comes from the kernel, free of links).
void clean_path(char* path) {
    if (path[0] != '/')
        return;
    char* out = path; // the cleaned path so far, without a trailing "/"
    const char* in = path;
    while (*in) {
        while (*in == '/')
            ++in;
        const char* end = in;
        while (*end && *end != '/')
            ++end;
        const std::size_t length = static_cast<std::size_t>(end - in);
        if (length == 0 || (length == 1 && in[0] == '.')) {
            // nothing to add
        } else if (length == 2 && in[0] == '.' && in[1] == '.') {
            while (out > path && *--out != '/') {
            }
        } else {
            *out++ = '/';
            std::memmove(out, in, length);
            out += length;
        }
        in = end;
    }
    if (out == path)
        *out++ = '/';
    *out = '\0';
}

bool is_file(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The folder part of path, for a message.
const char* folder_of(const char* path, char (&folder)[PATH_MAX]) {
    std::strcpy(folder, path);
    if (char* slash = std::strrchr(folder, '/'))
        slash[slash == folder ? 1 : 0] = '\0';
    return folder;
}

} // namespace

bool desktop_module_paths(const char* folder, DesktopModulePaths& paths) {
    const int beside = std::snprintf(paths.beside, sizeof paths.beside, "%s/%s", folder,
                                     desktop_module_name);
    const int installed = std::snprintf(paths.installed, sizeof paths.installed,
                                        "%s/" ZK_MODULE_DIR_FROM_BIN "/%s", folder,
                                        desktop_module_name);
    if (beside < 0 || installed < 0 || static_cast<std::size_t>(beside) >= sizeof paths.beside ||
        static_cast<std::size_t>(installed) >= sizeof paths.installed)
        return false;
    clean_path(paths.beside);
    clean_path(paths.installed);
    return true;
}

int run_desktop_module(int& argc, char** argv, const BoundPorts& ports) {
    char folder[PATH_MAX];
    program_folder(folder);
    static DesktopModulePaths paths;
    const char* found = nullptr;
    if (desktop_module_paths(folder, paths)) {
        if (is_file(paths.beside))
            found = paths.beside;
        else if (is_file(paths.installed))
            found = paths.installed;
    }
    if (!found) {
        char first[PATH_MAX];
        char second[PATH_MAX];
        std::fprintf(stderr,
                     "zndrk32: its desktop part %s is missing (looked in %s and %s); install "
                     "Zandrik again.\n",
                     desktop_module_name, folder_of(paths.beside, first),
                     folder_of(paths.installed, second));
        return 1;
    }
    void* module = ::dlopen(found, RTLD_NOW | RTLD_LOCAL);
    const auto entry =
        module ? reinterpret_cast<ProgramMain>(::dlsym(module, desktop_module_entry)) : nullptr;
    if (!entry) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "zndrk32: cannot load its desktop part: %s\n", why ? why : found);
        return 1;
    }
    // Never unloaded: its static objects end with the process.
    return entry(&argc, argv, &ports);
}

} // namespace zk
