// A plain installer dialog: a caption, lines of text and OK (with Cancel
// where the user has a choice). The failure, bad-directory, missing-file and
// finished dialogs are all of this kind.
#pragma once

#include <QDialog>

class QVBoxLayout;

namespace zk {

class NoticeDialog : public QDialog {
    Q_OBJECT
public:
    // A dialog width_units dialog units wide; with_cancel adds "Cancel".
    NoticeDialog(const QString& caption, int width_units, bool with_cancel,
                 QWidget* parent = nullptr);

    // Adds a wrapped paragraph.
    void add_text(const QString& text);
    // Adds a centred line, named so that it can be found.
    void add_centred(const QString& text, const QString& object_name);

private:
    QVBoxLayout* text_layout_;
    int width_units_;
};

} // namespace zk
