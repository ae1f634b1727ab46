// The key-change box. The party's name came from the network: every label
// that holds it is plain text with its hidden characters escaped.
#include "key_change_dialog.h"

#include "config/fingerprint_text.h"
#include "platform/printable_text.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace zk {

namespace {

// Used for the visible fingerprints of both keys, so that old and new break at the same groups.
constexpr int GROUPS_PER_LINE = 8;

// The format is set before the text because a QLabel otherwise guesses: a party named "<b>kim</b>"
// would be drawn as markup instead of being shown as it is.
QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

// Turns off the wrapping plain_label() sets, since fingerprint_text() already breaks the lines; a
// second wrap at the label's width could put the two keys' groups out of step. The fixed-width
// font keeps the columns aligned for comparing by eye.
QLabel* fingerprint_label(const QByteArray& fingerprint, const QString& name, QWidget* parent) {
    QLabel* label = plain_label(fingerprint_text(fingerprint, GROUPS_PER_LINE), parent);
    label->setWordWrap(false);
    label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setObjectName(name);
    // Read out as the groups, not as one long word.
    label->setAccessibleName(fingerprint_text(fingerprint));
    return label;
}

} // namespace

// Builds the box from a KeyChange that is only read here, so it need not outlive the constructor.
// Until done() runs, choice() answers HangUp.
KeyChangeDialog::KeyChangeDialog(const KeyChange& change, QWidget* talk_window)
    : QDialog(talk_window) {
    // Escaped once, and this form is used in the title and in each label below; change.party
    // itself must not be shown directly.
    const QString party = printable_text(change.party);
    setWindowTitle(tr("Key changed: %1").arg(party));
    setWindowModality(Qt::WindowModal);

    QLabel* heading = plain_label(tr("The key of %1 has changed.").arg(party), this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    // An invalid date means the first sighting is not known; the sentence then reads "first seen
    // an unknown time". A valid one is turned to local time and written in the reader's own form.
    const QString seen = change.old_first_seen.isValid()
                             ? QLocale().toString(change.old_first_seen.toLocalTime(),
                                                  QLocale::LongFormat)
                             : tr("an unknown time");
    // "%1" stands twice and both are filled by the one call. Passing party and seen together also
    // keeps a "%2" in the network's name from being replaced by the date.
    QString what = tr("%1 talked to you before with another key, first seen %2. Either %1 "
                      "has a new key (a new or reinstalled computer), or someone between the two "
                      "of you is reading along. Nothing is shown or sent until you choose.")
                       .arg(party, seen);
    QLabel* explanation = plain_label(what, this);
    explanation->setObjectName(QStringLiteral("explanation"));

    // A verified key that changes is the graver case, so that sentence alone gets the heading's
    // bold font.
    QLabel* verified = plain_label(
        change.was_verified
            ? tr("You had compared the code with %1 and marked the old key as verified.")
                  .arg(party)
            : tr("The old key had not been verified."),
        this);
    verified->setObjectName(QStringLiteral("verified"));
    if (change.was_verified)
        verified->setFont(bold);

    auto* keys = new QGridLayout;
    QLabel* old_label = plain_label(tr("Old key:"), this);
    QLabel* new_label = plain_label(tr("New key:"), this);
    QLabel* old_key = fingerprint_label(change.old_fingerprint, QStringLiteral("old_key"), this);
    QLabel* new_key = fingerprint_label(change.new_fingerprint, QStringLiteral("new_key"), this);
    old_label->setBuddy(old_key);
    new_label->setBuddy(new_key);
    keys->addWidget(old_label, 0, 0, Qt::AlignTop);
    keys->addWidget(old_key, 0, 1);
    keys->addWidget(new_label, 1, 0, Qt::AlignTop);
    keys->addWidget(new_key, 1, 1);
    keys->setColumnStretch(1, 1);

    QLabel* advice = plain_label(
        tr("If you are not sure, hang up and ask %1 by phone whether their key changed.")
            .arg(party),
        this);
    advice->setObjectName(QStringLiteral("advice"));

    hang_up_ = new QPushButton(tr("&Hang up"), this);
    hang_up_->setObjectName(QStringLiteral("hang_up"));
    trust_ = new QPushButton(tr("&Trust the new key"), this);
    trust_->setObjectName(QStringLiteral("trust"));
    // Enter hangs up; trusting takes a deliberate choice.
    trust_->setAutoDefault(false);
    // A push button in a dialog is auto-default unless told otherwise and would become the default
    // on taking the focus. With that off for trust_, Enter presses hang_up_ even while trust_ has
    // the focus.
    hang_up_->setDefault(true);
    auto* buttons = new QDialogButtonBox(this);
    // The roles decide which signal a click raises, and the platform's button order too. Both
    // signals lead through accept() or reject() to done(), where the choice is recorded.
    buttons->addButton(hang_up_, QDialogButtonBox::RejectRole);
    buttons->addButton(trust_, QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(explanation);
    layout->addWidget(verified);
    layout->addLayout(keys);
    layout->addWidget(advice);
    layout->addWidget(buttons);
    // With the focus here, a stray Space hangs up as Enter does.
    hang_up_->setFocus();
}

// Only the trust button accepts; anything else that ends the box hangs up.
void KeyChangeDialog::done(int result) {
    // Set before the base call, which emits finished(): a slot connected to it reads choice() and
    // must find the new value. Escape and the close box arrive here through reject(), with a
    // result other than Accepted.
    choice_ = result == QDialog::Accepted ? Choice::TrustNewKey : Choice::HangUp;
    QDialog::done(result);
}

} // namespace zk
