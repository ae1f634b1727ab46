// The installer's dialogs, with their texts.
#include "setup/widgets/widgets_setup_dialogs.h"

#include "setup/widgets/directory_dialog.h"
#include "setup/widgets/notice_dialog.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace zk {

// Shows each installer question or notice as a modal dialog built on the stack, filled with
// translated text and passed to this method, which places it and blocks until it closes. The ask
// methods turn the outcome into an answer, while the show methods ignore it. The unknown-version
// box goes its own way and needs no frame window.
bool WidgetsSetupDialogs::run(QDialog& dialog) {
    // The QPointer turns null when the frame is destroyed; the dialog then opens without a
    // position set here.
    if (frame_) {
        // The size has to be settled first, because place_dialog centres by it: 370 pixels in a
        // window 570 wide give x = 100.
        dialog.adjustSize();
        dialog.move(frame_->place_dialog(dialog.size()));
    }
    return dialog.exec() == QDialog::Accepted;
}

// An empty optional means the dialog was not accepted; OK on an empty field still returns a text,
// an empty one.
std::optional<QString> WidgetsSetupDialogs::ask_directory(const QString& default_text) {
    DirectoryDialog dialog(default_text, frame_);
    if (!run(dialog))
        return std::nullopt;
    return dialog.result_text();
}

// True means the user wants to try another directory, false that the installation is to be
// aborted.
bool WidgetsSetupDialogs::ask_bad_directory() {
    // Translations are looked up by this context and the exact source text, double spaces
    // included, so editing either loses the translation.
    NoticeDialog dialog(
        QCoreApplication::translate("SetupDialogs", "Zandrik Setup: Bad target directory!"), 187,
        true, frame_);
    dialog.add_text(QCoreApplication::translate(
        "SetupDialogs",
        "The target path you specified was either invalid or not writable.  Click \"OK\" to try "
        "again, or \"Cancel\" to abort installation of Zandrik."));
    return run(dialog);
}

void WidgetsSetupDialogs::show_missing_file(const QString& name) {
    NoticeDialog dialog(
        QCoreApplication::translate("SetupDialogs", "Zandrik Setup:  Couldn't read file!"), 187,
        false, frame_);
    dialog.add_text(
        QCoreApplication::translate("SetupDialogs", "Zandrik Setup couldn't copy the file:"));
    dialog.add_centred(name, QStringLiteral("file_name"));
    dialog.add_text(QCoreApplication::translate(
        "SetupDialogs",
        "Please make sure this file is in the same directory you are running the SETUP program "
        "in.  Click OK to cancel this installation."));
    run(dialog);
}

// OK and Cancel both merely close this notice, since the result is dropped.
void WidgetsSetupDialogs::show_finished() {
    NoticeDialog dialog(QCoreApplication::translate("SetupDialogs", "Zandrik Setup Finished!"), 187,
                        true, frame_);
    dialog.add_text(QCoreApplication::translate("SetupDialogs", "Zandrik setup is complete.  "));
    run(dialog);
}

void WidgetsSetupDialogs::show_failed() {
    NoticeDialog dialog(QCoreApplication::translate("SetupDialogs", "Installation Failed!"), 179,
                        false, frame_);
    dialog.add_text(QCoreApplication::translate(
        "SetupDialogs",
        "Zandrik installation did not successfully complete.  This likely means you will not be "
        "able to use the application in its present state.  Please run setup again if you wish "
        "to finish installing Zandrik."));
    run(dialog);
}

// The box has no parent and does not go through run, so it works before set_frame has been called.
void WidgetsSetupDialogs::show_unknown_version() {
    QMessageBox box(
        QMessageBox::Critical, QCoreApplication::translate("SetupDialogs", "Zandrik Setup"),
        QCoreApplication::translate("SetupDialogs", unknown_version_text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace zk
