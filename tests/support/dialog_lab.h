// DialogLab: the bench the dialog tests build on. A settings file of their
// own in a fresh folder, message boxes recorded, help requests recorded.
// A test class derives from it, makes the lab in init() and ends it in
// cleanup(); its test functions write, load and read the settings file
// through it.
#pragma once

#include "testing/help_recorder.h"
#include "testing/message_box_recorder.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <memory>

namespace zk::test {

class DialogLab {
protected:
    // Fresh settings, a fresh folder with the settings file's place in it,
    // the recorders installed.
    void make_lab();
    // The recorders removed, the settings back to a fresh start.
    void end_lab();

    // Writes text as the settings file.
    void write_ini(const QByteArray& text);
    // Writes text as the settings file and loads it (it must name a local user).
    void load(const QByteArray& text);
    // What the settings file holds, or "<absent>" when there is none.
    QByteArray ini_text() const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MessageBoxRecorder> boxes;
    HelpRecorder help_recorder;
};

} // namespace zk::test
