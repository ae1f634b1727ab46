// SmallDisk: runs a step against a real filesystem of 64 KiB (a tmpfs in a
// mount namespace of a child process of its own), for the faults of a full
// disk. Needs root (to make the namespace); without it nothing runs.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace zk::test {

class SmallDisk {
public:
    // The 64 KiB filesystem holds filler bytes (as many as fit) first; then
    // act runs in the child with the folder of the filesystem, and what it
    // returns comes back. nullopt when no mount namespace can be made.
    static std::optional<QByteArray> run(qsizetype filler,
                                         const std::function<QByteArray(const QString&)>& act);
};

} // namespace zk::test
