// The installation directory dialog: an explanation, the directory field
// with its "&Browse..." button, OK and Cancel.
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace zk {

class DirectoryDialog : public QDialog {
    Q_OBJECT
public:
    // Picks a directory starting at a path; an empty text when cancelled.
    using Picker = std::function<QString(QWidget* parent, const QString& start)>;

    DirectoryDialog(const QString& default_text, QWidget* parent = nullptr);

    // The field's whole text, as it was when OK was pressed.
    QString result_text() const { return result_text_; }

    // The picker used unless a test says: the platform's (or Qt's own)
    // directory dialog, leaving no file of its own behind.
    static QString pick_with_file_dialog(QWidget* parent, const QString& start);
    // Replaces the directory picker (tests script it).
    void set_picker(Picker picker) { picker_ = std::move(picker); }

    QLineEdit* directory_edit() const { return edit_; }
    QPushButton* browse_button() const { return browse_; }

private:
    // Lets the user pick a directory, names it in a box and puts it into the field.
    void choose_directory();
    // Takes the field's text and ends the dialog with OK.
    void take_text();

    QLineEdit* edit_;
    QPushButton* browse_;
    QString result_text_;
    Picker picker_;
};

} // namespace zk
