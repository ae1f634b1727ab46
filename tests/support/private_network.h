// Network namespaces a test makes for itself, entered before Qt starts.
//
// The process leaves the machine's network and mounts for namespaces of its
// own (with a user namespace when it is not root): only a loopback
// interface, which is brought up, and no route out. Files given are mounted
// over the ones of the same name in /etc, in this process only, as
// `ip netns exec` does with /etc/netns/NAME. Commands run afterwards (ip)
// act inside the namespace too.
#pragma once

#include <map>
#include <string>

namespace zk::test {

class PrivateNetwork {
public:
    // Makes the namespaces at once; etc_files maps a name in /etc to its text.
    explicit PrivateNetwork(const std::map<std::string, std::string>& etc_files = {});
    ~PrivateNetwork();
    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    // Empty when the namespaces are in place, else why not.
    const std::string& why_not() const { return why_not_; }
    // Runs a shell command inside; true when it exits 0.
    static bool run(const std::string& command);

private:
    std::string folder_;
    std::string why_not_;
};

// Exit code that CTest counts as skipped (SKIP_RETURN_CODE 77).
constexpr int skip_exit_code = 77;

} // namespace zk::test
