// Transcript: a conversation written down when the user asks for it.
//
// Both panes as UTF-8 text: a head with the start time and the two
// parties, then each pane's text under its own heading. The file is written
// whole or not at all (a new file that replaces the target only once
// complete), and only where the user chose: a file there is replaced (the
// save dialog asked), a link of the user's to a file of theirs keeps
// standing and its file is replaced, and a link of another user or to
// another user's file, or anything but a regular file, is refused with words
// that say so.
#pragma once

#include <QString>
#include <ctime>
#include <utility>

namespace zk {

class Transcript {
public:
    // local_party talks with remote_party ("user@host"), since started.
    Transcript(QString local_party, QString remote_party, std::time_t started);

    // What the conversation was ("Encrypted (key seen before)"), for the
    // head; none leaves the head as it was.
    void set_privacy(QString line) { privacy_ = std::move(line); }

    // The file's text for the two panes' contents.
    QString text(const QString& mine, const QString& theirs) const;
    // A file name to offer: "talk-<remote party>-<date of the start>.txt",
    // with anything a file name cannot carry replaced by "_".
    QString suggested_file_name() const;
    // Writes text(mine, theirs) to path; false with the reason in error.
    bool save(const QString& path, const QString& mine, const QString& theirs,
              QString& error) const;

private:
    QString local_party_;
    QString remote_party_;
    std::time_t started_;
    QString privacy_;
};

} // namespace zk
