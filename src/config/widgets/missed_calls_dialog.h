// The list of missed calls: newest first, each with its time and caller,
// "Call back" to talk to the chosen caller and "Clear" to forget them all.
#pragma once

#include "config/missed_calls.h"

#include <QDialog>
#include <optional>

class QPushButton;
class QTreeWidget;

namespace zk {

class MissedCallsDialog : public QDialog {
    Q_OBJECT
public:
    explicit MissedCallsDialog(MissedCalls& calls, QWidget* parent = nullptr);

    // The call chosen with "Call back" (the dialog is then accepted).
    const std::optional<MissedCall>& chosen() const { return chosen_; }
    QTreeWidget* list() const { return list_; }

private:
    void fill();
    void call_back();
    void clear_calls();
    void update_buttons();

    MissedCalls& calls_;
    QTreeWidget* list_;
    QPushButton* call_back_;
    QPushButton* clear_;
    std::optional<MissedCall> chosen_;
};

} // namespace zk
