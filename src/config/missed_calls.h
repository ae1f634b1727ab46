// Missed calls: rings that ended without an answer (they timed out, or the
// caller gave up), kept in $XDG_STATE_HOME/zandrik/missed_calls so the
// user sees them after being away, the last 100 of them.
//
// The file is one call per line, its fields tab-separated and
// percent-encoded (names come from the network). It is always written
// whole and atomically; a file that is cut short, garbled or not ours is
// read as far as its lines are sound and rewritten whole on the next change.
// It is read and written as the settings file is (read_own_file,
// write_whole_file): anything but a regular file under the name (a FIFO, a
// device, a folder), a link of another user or to another user's file, a
// file larger than the list can ever be, or one that cannot be read is left
// alone: the list starts empty and is kept in memory only, and the log says
// so once. A link of the user's own to a file of theirs is followed.
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

namespace zk {

struct MissedCall {
    QDateTime time; // UTC
    QString caller; // the caller's user name
    QString host;   // the caller's host, as the pop-up named it
    QString callee; // the local name that was called
};

class MissedCalls {
public:
    static constexpr std::size_t limit = 100;

    explicit MissedCalls(QString path = default_path());

    // $XDG_STATE_HOME/zandrik/missed_calls (~/.local/state/zandrik when unset).
    static QString default_path();

    // Reads the file; a missing one is an empty list.
    void load();
    // False once load found the name held by something it must leave alone.
    bool kept_on_disk() const { return kept_on_disk_; }
    // Oldest first.
    const std::vector<MissedCall>& calls() const { return calls_; }
    std::size_t count() const { return calls_.size(); }
    // Appends a call (the oldest goes past the limit) and writes the file;
    // false when it could not be written (the list still has the call).
    bool add(const MissedCall& call);
    // Forgets every call and writes the empty list.
    bool clear();
    const QString& path() const { return path_; }

private:
    bool save() const;

    QString path_;
    std::vector<MissedCall> calls_;
    bool kept_on_disk_ = true;
};

} // namespace zk
