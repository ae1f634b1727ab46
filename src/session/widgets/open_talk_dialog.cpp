// The open-talk dialog: its lists, the typing filters, and the checks and
// list updates of "&Talk".
#include "open_talk_dialog.h"

#include "config/hot_list.h"
#include "config/local_user_list.h"
#include "platform/help.h"
#include "platform/user_interface.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zk {

namespace {

// The dialog's help page, under its template number.
constexpr unsigned open_talk_help_context = 0x20000 + 1000;

QComboBox* text_box(int id, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::number(id));
    box->setEditable(true);
    // Enter in an editable box would otherwise add the typed text as an item, and the address
    // box's rows would no longer match the hotlist's indexes that address_chosen() relies on.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setDuplicatesEnabled(true);
    // No inline completion: "kim" must not become the hotlist's "kimberly@orbit"
    // and be called; the lists stay in the drop-downs.
    box->setCompleter(nullptr);
    // The width follows the minimum length below, not the longest entry, so a long hotlist address
    // does not stretch the dialog.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(28);
    return box;
}

QLabel* label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* made = new QLabel(text, parent);
    made->setTextFormat(Qt::PlainText);
    made->setBuddy(buddy);
    return made;
}

// Cuts text at its first character that stop() refuses; true when it did.
template <class Stop>
bool cut_at(QString& text, Stop stop) {
    // Everything from the refused character on is dropped, not just that character: with blanks
    // refused, "kim smith" becomes "kim", and a leading blank leaves nothing.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (stop(text.at(i))) {
            text.truncate(i);
            return true;
        }
    }
    return false;
}

// Puts the cut text back with the caret at its end and nothing selected.
void show_cut(QComboBox* box, const QString& text) {
    QLineEdit* edit = box->lineEdit();
    // Blocks the combo box, not its line edit: the edit still updates, but editTextChanged is not
    // sent again, so the handler that called this is not entered a second time.
    const QSignalBlocker quiet(box);
    edit->setText(text);
    edit->setCursorPosition(static_cast<int>(text.size()));
    edit->deselect();
}

} // namespace

OpenTalkDialog::OpenTalkDialog(QWidget* parent, const QString& user) : QDialog(parent) {
    setWindowTitle(tr("Open Talk Connection"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Creates the boxes and connects them, so it must come before the filling below, which already
    // sets off the edit handlers.
    lay_out();

    // Added in hotlist order, so row i of the box is entry i of the hotlist.
    for (int i = 0; i < hotlist.count(); ++i)
        address_->addItem(hotlist.at(i).name);
    // An address handed in wins over the first hotlist entry. It is set as text only, and
    // address_edited() below still finds its terminals if the hotlist has it.
    if (!user.isEmpty())
        address_->setEditText(user);
    else if (address_->count() > 0)
        address_->setCurrentIndex(0);
    else
        address_->setEditText(QString());

    for (int i = 0; i < local_users.count(); ++i)
        from_->addItem(local_users.at(i).name);
    if (from_->count() > 0)
        from_->setCurrentIndex(0);
    else
        from_->setEditText(QString());

    tty_box_->setEditText(QString());
    // Called by hand because the line above has just emptied the terminal text that filling the
    // address box may have set; this shows the matching entry's terminals again.
    address_edited(address_->currentText());

    adjustSize();
    // Needs the size adjustSize() has just settled. A 400 by 200 dialog on a 1920 by 1080 screen
    // goes to (760, 440).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect placed(QPoint(0, 0), size());
        placed.moveCenter(screen->geometry().center());
        move(placed.topLeft());
    }
    address_->setFocus();
    // With all of it selected, the first key typed replaces the offered address.
    address_->lineEdit()->selectAll();
}

OpenTalkDialog::~OpenTalkDialog() = default;

void OpenTalkDialog::lay_out() {
    // All three boxes are made before any signal is connected, since the address handlers also
    // write to tty_box_. The order of creation is also the Tab order: the boxes, then the buttons.
    address_ = text_box(address_id, this);
    from_ = text_box(from_id, this);
    tty_box_ = text_box(tty_id, this);
    tty_box_->setMinimumContentsLength(12);

    auto* talk = new QPushButton(tr("&Talk"), this);
    talk->setObjectName(QString::number(talk_id));
    talk->setDefault(true);
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    cancel->setObjectName(QString::number(cancel_id));
    auto* help_button = new QPushButton(tr("&Help"), this);
    help_button->setObjectName(QString::number(help_id));

    auto* grid = new QGridLayout(this);
    grid->addWidget(label(tr("To (user@host):"), address_, this), 0, 0);
    grid->addWidget(address_, 0, 1);
    grid->addWidget(label(tr("From:"), from_, this), 1, 0);
    grid->addWidget(from_, 1, 1);
    grid->addWidget(label(tr("TTY:"), tty_box_, this), 2, 0);
    grid->addWidget(tty_box_, 2, 1, Qt::AlignLeft);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(talk);
    buttons->addWidget(cancel);
    buttons->addWidget(help_button);
    buttons->addStretch(1);
    // The buttons span four rows though the fields fill three; the empty fourth takes the spare
    // height, which keeps the fields together at the top.
    grid->addLayout(buttons, 0, 2, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);

    connect(address_, &QComboBox::editTextChanged, this,
            [this](const QString& text) { address_edited(text); });
    // Needed beside editTextChanged, which stays silent when the chosen entry has the text already
    // shown. It also names the exact row, where a search by text could find another entry that
    // differs only in case.
    connect(address_, &QComboBox::activated, this, [this](int index) { address_chosen(index); });
    connect(from_, &QComboBox::editTextChanged, this,
            [this](const QString& text) { from_edited(text); });
    connect(talk, &QPushButton::clicked, this, &OpenTalkDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &OpenTalkDialog::reject);
    connect(help_button, &QPushButton::clicked, this, [this] { show_help(); });
}

// Runs on each change of the text, typed or set by code. After a cut it goes on with the shortened
// text itself, as show_cut() raises no further signal.
void OpenTalkDialog::address_edited(const QString& typed) {
    QString text = typed;
    if (cut_at(text, [](QChar c) { return c.isSpace(); }))
        show_cut(address_, text);
    // Case is ignored, so "Kim@Orbit" finds "kim@orbit". The loop has no early end: of several
    // matches the last one's terminals stay, and without a match the terminal box is left as it
    // is.
    for (int i = 0; i < hotlist.count(); ++i)
        if (hotlist.at(i).name.compare(text, Qt::CaseInsensitive) == 0)
            show_terminals(i);
}

void OpenTalkDialog::address_chosen(int index) {
    if (index >= 0 && index < hotlist.count())
        show_terminals(index);
}

void OpenTalkDialog::from_edited(const QString& typed) {
    QString text = typed;
    // The from-name is a bare user name, so "kim@orbit" is cut to "kim".
    if (cut_at(text, [](QChar c) { return c.isSpace() || c == QLatin1Char('@'); }))
        show_cut(from_, text);
}

// Clearing an editable box empties its text as well, so an entry without terminals leaves the
// field blank, which accept() reads as "Any". hotlist_index must be a valid index.
void OpenTalkDialog::show_terminals(int hotlist_index) {
    tty_box_->clear();
    tty_box_->addItems(hotlist.at(hotlist_index).ttys);
    if (tty_box_->count() > 0)
        tty_box_->setCurrentIndex(0);
}

bool OpenTalkDialog::refuse(const QString& text) {
    message_box(text, tr("Error"), MB_OK);
    return false;
}

// Reads the members accept() filled, not the boxes: before a successful "&Talk" the names, host
// and terminal are empty.
TalkCall OpenTalkDialog::call() const {
    TalkCall made;
    made.remote_user = remote_user_;
    made.local_user = local_user_;
    made.host = host_;
    made.tty = tty_;
    made.remote_address = 0;
    made.initiator = true;
    return made;
}

// "&Talk": the checks (the dialog stays open on each refusal), then the
// lists updated in order of use.
void OpenTalkDialog::accept() {
    const QString address = address_->currentText();
    // "@orbit" is refused here for want of a user, and "kim" by the next check for want of a host.
    if (address.isEmpty() || address.startsWith(QLatin1Char('@'))) {
        refuse(tr("You must specify a username!"));
        return;
    }
    if (!address.contains(QLatin1Char('@'))) {
        refuse(tr("You must specify a hostname!"));
        return;
    }
    // What the hotlist could not store back is refused here, before the
    // talk adds the address to it.
    if (const QString problem = check_hotlist_address(address); !problem.isEmpty()) {
        refuse(problem);
        return;
    }
    const QString from = from_->currentText();
    if (from.isEmpty()) {
        refuse(tr("You must specify a 'From' username!"));
        return;
    }
    // A name with ":" or ";" is fine for this talk; the list, which could
    // not store it back, leaves it out (use_from_name).
    QString listed = from;
    // Only the copy loses these characters, so "a:b" is checked as "ab" while the talk goes out
    // under "a:b".
    listed.remove(QLatin1Char(':')).remove(QLatin1Char(';'));
    if (const QString problem = check_local_user_name(listed); !problem.isEmpty()) {
        refuse(problem);
        return;
    }
    // All checks are passed: the members and both lists change only from here on, so a refusal
    // leaves them as they were.
    tty_ = tty_box_->currentText();
    if (tty_.isEmpty())
        tty_ = QStringLiteral("Any");
    use_hotlist_address(address, tty_);
    // The checks above ensure an "@" that is not the first character, so at is 1 or more.
    // "kim@orbit" gives 3, hence "kim" and "orbit".
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    remote_user_ = address.left(at);
    host_ = address.mid(at + 1);
    local_user_ = from;
    use_from_name(local_user_);
    // Comes last because it closes the dialog and emits accepted(), after which the caller may
    // read the results.
    QDialog::accept();
}

void OpenTalkDialog::show_help() { help().show_help(open_talk_help_context); }

} // namespace zk
