// PinnedPartiesDialog: the parties whose keys Zandrik has seen, one a row
// (the party, its other names and addresses, when its key was first seen,
// whether it is verified, the key's fingerprint). "Forget" asks first and
// then removes the pin from the file, so the next conversation with the
// party pins its key anew; "Mark as verified" and its undoing change the
// pin at once. Names and addresses came from the network: plain text.
#pragma once

#include "config/pinned_parties.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace zk {

class PinnedPartiesDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { PartyColumn, OtherNamesColumn, FirstSeenColumn, VerifiedColumn,
                  FingerprintColumn };

    explicit PinnedPartiesDialog(PinnedParties& pins, QWidget* parent = nullptr);

    QTreeWidget* list() const { return list_; }
    // The current party's whole fingerprint, which the list's column may cut.
    QLabel* key_detail() const { return key_detail_; }

    // Loads the pinned parties file and shows the list modally; a file
    // that cannot be used is reported and left alone.
    static void show_pins(QWidget* parent);

private:
    void fill(qsizetype current);
    qsizetype current_index() const;
    void update_buttons();
    void forget();
    void toggle_verified();
    void report_error(const QString& what);

    PinnedParties& pins_;
    QTreeWidget* list_;
    QLabel* key_detail_;
    QLabel* empty_note_;
    QPushButton* forget_;
    QPushButton* verify_;
};

} // namespace zk
