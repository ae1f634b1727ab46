// KeyChangeDialog: the stop when a party talks with another key than the
// one pinned for it. It says what changed (the party, both fingerprints,
// when the old key was first seen, whether the party had been verified)
// and asks: "Hang up", the default and what Escape and the close box do,
// or "Trust the new key". Modal to its talk window only, so other
// conversations go on meanwhile. The caller opens it with open() and
// reads choice() once it is finished.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace zk {

struct KeyChange {
    QString party;               // "kim@orbit", from the network
    QByteArray old_fingerprint;  // the pinned key's
    QByteArray new_fingerprint;  // the key the handshake proved
    QDateTime old_first_seen;    // when the pinned key was first seen
    bool was_verified = false;   // the pinned key had been compared
};

class KeyChangeDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { HangUp, TrustNewKey };

    explicit KeyChangeDialog(const KeyChange& change, QWidget* talk_window);

    Choice choice() const { return choice_; }

    QPushButton* hang_up_button() const { return hang_up_; }
    QPushButton* trust_button() const { return trust_; }

public Q_SLOTS:
    void done(int result) override;

private:
    QPushButton* hang_up_;
    QPushButton* trust_;
    Choice choice_ = Choice::HangUp;
};

} // namespace zk
