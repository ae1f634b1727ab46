// unshare, the user mapping, loopback up, and bind mounts over /etc.
#include "private_network.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zk::test {
namespace {

// Writes text to path; false on failure.
bool write_file(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    // The stream is closed even when fputs failed. fputs may only fill the buffer, so a kernel
    // refusal of a /proc write can first show in the result of fclose.
    const bool ok = std::fputs(text.c_str(), file) >= 0;
    return std::fclose(file) == 0 && ok;
}

// Maps the caller to root inside its fresh user namespace.
bool map_to_root(uid_t uid, gid_t gid) {
    // The order matters: without privilege in the parent namespace, the kernel accepts gid_map
    // only after setgroups is denied. Each map line covers one id, so uid 1000 gives "0 1000 1".
    return write_file("/proc/self/setgroups", "deny") &&
           write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// Brings the namespace's loopback interface up.
bool raise_loopback() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    // The present flags are read first so that IFF_UP is added to them instead of replacing them.
    bool ok = ::ioctl(s, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &request) == 0;
    ::close(s);
    return ok;
}

// Reads errno, so it has to be called before another call can change it.
std::string failed(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

} // namespace

// Each step needs the one before it, and the first failure is kept in why_not_ and ends the setup.
// Steps already taken are not undone: after a later failure the process stays in its new
// namespaces.
PrivateNetwork::PrivateNetwork(const std::map<std::string, std::string>& etc_files) {
    char folder_template[] = "/tmp/zk-private-net-XXXXXX";
    if (!::mkdtemp(folder_template)) {
        why_not_ = failed("cannot make a temporary folder");
        return;
    }
    folder_ = folder_template;
    // Both ids are read before unshare, because in a new user namespace without a map they would
    // read as the overflow id.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    int flags = CLONE_NEWNET | CLONE_NEWNS;
    // Root may make the other namespaces directly. Any other user gains that right from a new user
    // namespace, which unshare refuses to a process with several threads.
    if (uid != 0)
        flags |= CLONE_NEWUSER;
    if (::unshare(flags) != 0) {
        why_not_ = failed("cannot make network namespaces");
        return;
    }
    if (uid != 0 && !map_to_root(uid, gid)) {
        why_not_ = failed("cannot map the user into its namespace");
        return;
    }
    // Without this, the bind mounts below could spread through shared mounts to the namespace the
    // process left.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why_not_ = failed("cannot make the mounts private");
        return;
    }
    if (!raise_loopback()) {
        why_not_ = failed("cannot raise loopback");
        return;
    }
    for (const auto& [name, text] : etc_files) {
        const std::string own = folder_ + "/" + name;
        // A bind mount needs an existing target, so a name missing from /etc ends here with an
        // error.
        if (!write_file(own, text) ||
            ::mount(own.c_str(), ("/etc/" + name).c_str(), nullptr, MS_BIND, nullptr) != 0) {
            why_not_ = failed(("cannot mount the namespace's own /etc/" + name).c_str());
            return;
        }
    }
}

PrivateNetwork::~PrivateNetwork() {
    if (!folder_.empty()) {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool PrivateNetwork::run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace zk::test
