// OpenTalkDialog: "Open Talk Connection", behind the icon window's
// "&Talk..." command.
//
// It asks for the address (user@host), the local name to talk as and
// optionally the other party's terminal, offering the hotlist and the
// local user names in list order; the terminals follow the address typed
// or chosen. "&Talk" checks the texts, keeps the lists in order of use
// (and adds a new from-name when auto-add is on), and leaves the call's
// four values in the dialog. Controls carry their template ids as object
// names.
#pragma once

#include "protocol/talk_call.h"

#include <QDialog>

class QComboBox;

namespace zk {

class OpenTalkDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int address_id = 105;
    static constexpr int from_id = 104;
    static constexpr int tty_id = 1067;
    static constexpr int talk_id = 102;
    static constexpr int cancel_id = 103;
    static constexpr int help_id = 1004;

    // user: an address to show instead of the first hotlist entry.
    explicit OpenTalkDialog(QWidget* parent = nullptr, const QString& user = QString());
    ~OpenTalkDialog() override;

    // After "&Talk": the other party, the host, the from-name, the terminal
    // ("Any" when none was given).
    const QString& remote_user() const { return remote_user_; }
    const QString& host() const { return host_; }
    const QString& local_user() const { return local_user_; }
    const QString& tty() const { return tty_; }
    // The call the dialog describes, with this side calling.
    TalkCall call() const;

    QComboBox* address_box() const { return address_; }
    QComboBox* from_box() const { return from_; }
    QComboBox* tty_box() const { return tty_box_; }

public Q_SLOTS:
    void accept() override;

private:
    void lay_out();
    // The address typed: blanks cut, the terminals of a matching entry shown.
    void address_edited(const QString& text);
    // An address chosen from the list: the terminals of its entry.
    void address_chosen(int index);
    // The from-name typed: blanks and "@" cut.
    void from_edited(const QString& text);
    void show_terminals(int hotlist_index);
    // Shows a refusal; false, so a check can return it.
    bool refuse(const QString& text);
    void show_help();

    QComboBox* address_ = nullptr;
    QComboBox* from_ = nullptr;
    QComboBox* tty_box_ = nullptr;
    QString remote_user_;
    QString host_;
    QString local_user_;
    QString tty_;
};

} // namespace zk
