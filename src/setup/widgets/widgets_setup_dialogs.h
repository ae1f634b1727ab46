// The installer's dialogs as real modal dialogs over its frame window.
#pragma once

#include "setup/setup_dialogs.h"

#include "setup/widgets/setup_frame.h"

#include <QPointer>

class QDialog;

namespace zk {

class WidgetsSetupDialogs : public SetupDialogs {
public:
    // Sets the frame window the dialogs open over (none before it exists).
    void set_frame(SetupFrame* frame) { frame_ = frame; }

    std::optional<QString> ask_directory(const QString& default_text) override;
    bool ask_bad_directory() override;
    void show_missing_file(const QString& name) override;
    void show_finished() override;
    void show_failed() override;
    void show_unknown_version() override;

private:
    // Runs a dialog modally over the frame window; true for OK.
    bool run(QDialog& dialog);

    QPointer<SetupFrame> frame_;
};

} // namespace zk
