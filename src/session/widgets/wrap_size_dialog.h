// WrapSizeDialog: "Set Wrap Size", the remote auto-wrap column of one talk window.
//
// The column is typed in decimal; OK takes the leading number of what was
// typed (none gives 0, which turns the wrapping off). Controls carry their
// template ids as object names ("200" the column, "102" OK, "103" Cancel).
#pragma once

#include <QDialog>

class QLineEdit;

namespace zk {

class WrapSizeDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int columns_id = 200;
    static constexpr int ok_id = 102;
    static constexpr int cancel_id = 103;
    // How many characters of the field OK reads.
    static constexpr int read_limit = 19;

    explicit WrapSizeDialog(int columns, QWidget* parent = nullptr);

    // The column OK gives: the leading decimal number of the field's text.
    int columns() const;
    // The leading decimal number of text (its first read_limit characters);
    // 0 when there is none, and a negative one counts as none.
    static int parse_columns(const QString& text);

    QLineEdit* field() const { return field_; }

private:
    QLineEdit* field_;
};

} // namespace zk
