// The general configuration dialog: its controls filled from settings,
// the announce and sound choices, and OK's steps in their fixed order.
#include "general_config_dialog.h"

#include "config/widgets/pinned_parties_dialog.h"
#include "config/autostart_entry.h"
#include "config/settings.h"
#include "platform/desktop.h"
#include "platform/help.h"
#include "platform/log.h"
#include "platform/profile_file.h"
#include "platform/sound.h"
#include "platform/sound_files.h"
#include "platform/user_interface.h"
#include "platform/wave_file.h"
#include "platform/widgets/screen_placement.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace zk {

namespace {

// Lets the user edit the general settings in one dialog. The constructor copies the ring sound and
// wrap column, builds the controls, then fills them from those copies, the settings, the autostart
// entry and the settings file. While the dialog is open, the sound and announce handlers change
// only controls, sound_value_ and sound_changed_. accept does the writing: it compares many of the
// controls with the settings in force, or with what was read when the dialog was filled, and hands
// the values to the write functions.
const QString system_beep_value = QStringLiteral("<system beep>");
// The number fields are read as at most this many characters.
constexpr int NUMBER_TEXT = 32;
// A Yes/No value is read into this many characters.
constexpr int VALUE_TEXT = 200;
// Item data: what "ring_sound" becomes, and whether the user chose the file.
constexpr int VALUE_ROLE = Qt::UserRole;
// True marks a row that choose_sound may remove when another file is picked; such a row is looked
// for only at index 0.
constexpr int CHOSEN_ROLE = Qt::UserRole + 1;

// Case is ignored, so a differently capitalised value still counts as the beep.
bool is_beep(const QString& text) {
    return text.compare(system_beep_value, Qt::CaseInsensitive) == 0;
}

// A sound setting names a file by its path when it holds a folder separator
// (backslashes are read as such, as the ring does).
bool has_folder(const QString& sound) {
    return sound.contains(QLatin1Char('/')) || sound.contains(QLatin1Char('\\'));
}

// The file name of a sound setting: the text after its last separator.
QString file_name_of(const QString& sound) {
    // lastIndexOf gives -1 for a separator that is absent, so the larger index is the last
    // separator of either kind. In a\b/c.wav the indexes are 1 and 3, and the name is c.wav; with
    // no separator, mid(0) returns the whole text.
    const qsizetype cut = std::max(sound.lastIndexOf(QLatin1Char('/')),
                                   sound.lastIndexOf(QLatin1Char('\\')));
    return sound.mid(cut + 1);
}

// Call this only for a text that has_folder accepts, as choose_sound does: without a separator cut
// is -1, and left(-1) returns the whole text instead of an empty folder. The separators are turned
// into slashes because Qt's file classes expect them.
QString folder_of(const QString& sound) {
    const qsizetype cut = std::max(sound.lastIndexOf(QLatin1Char('/')),
                                   sound.lastIndexOf(QLatin1Char('\\')));
    QString folder = sound.left(cut);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder;
}

// Uses the control's number as its object name, so that it can be looked up by that number.
// Returning the pointer with its own type lets creation and naming fit in one expression.
template <class Widget>
Widget* named(Widget* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// The format is set before the text because a QLabel otherwise guesses it, and would show a text
// that looks like markup as rich text.
QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// A file's path as a tip, shown as it is even where it looks like markup.
QString plain_tip(const QString& text) { return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal); }

// Joining the file to the folder opens the file dialog there with that file proposed; without a
// file it just opens the folder. Cancelling returns an empty string, which choose_sound takes as
// no choice. The function is held in choose_file, so a replacement has to keep to the same
// results.
QString default_choose_file(QWidget* parent, const QString& folder, const QString& file) {
    const QString start = file.isEmpty() ? folder : QDir(folder).filePath(file);
    return QFileDialog::getOpenFileName(parent, GeneralConfigDialog::tr("Open"), start,
                                        GeneralConfigDialog::tr("Wave files (*.wav)"));
}

} // namespace

GeneralConfigDialog::GeneralConfigDialog(QWidget* parent)
    : QDialog(parent), choose_file(default_choose_file), sound_value_(settings.ring_sound),
      wrap_cols_(settings.auto_wrap_col) {
    // From here on the beep has one spelling, the same as the item data of its row in the list.
    if (is_beep(sound_value_))
        sound_value_ = system_beep_value;
    setWindowTitle(tr("Zandrik Configuration"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The order matters: initialise fills controls that lay_out creates, and sizes the dialog from
    // the finished layout.
    lay_out();
    initialise();
}

GeneralConfigDialog::~GeneralConfigDialog() = default;

namespace {

// Tab enters a group of radio buttons at its checked one (the first while
// none is checked); the arrow keys move between them.
void enter_at_checked(const std::vector<QRadioButton*>& group) {
    // The group is captured by value, since the connections below keep copies of this lambda long
    // after the argument is gone.
    auto update = [group] {
        QRadioButton* entry = group.front();
        for (QRadioButton* button : group)
            if (button->isChecked())
                entry = button;
        // StrongFocus accepts Tab and clicks, ClickFocus only clicks, so the group has exactly one
        // Tab stop.
        for (QRadioButton* button : group)
            button->setFocusPolicy(button == entry ? Qt::StrongFocus : Qt::ClickFocus);
    };
    // Both the button going on and the one going off send toggled, so update can run twice for one
    // change. That is harmless, as it works everything out again from the current state.
    for (QRadioButton* button : group)
        QObject::connect(button, &QRadioButton::toggled, button, update);
    // Nothing is checked yet, so the first button becomes the Tab stop; when initialise checks
    // another one, toggled moves the stop there.
    update();
}

} // namespace

QGroupBox* GeneralConfigDialog::make_announce_group() {
    auto* announce = named(new QGroupBox(tr("Announce with:"), this), 105);
    sound_check_ = named(new QCheckBox(tr("Sound:"), announce), sound_check_id);
    sound_list_ = named(new QComboBox(announce), sound_list_id);
    sound_list_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    sound_list_->setMinimumContentsLength(16);
    play_button_ = named(new QPushButton(tr("&Play"), announce), play_id);
    choose_button_ = named(new QPushButton(tr("Choo&se..."), announce), choose_id);
    popup_check_ = named(new QCheckBox(tr("Pop-up dialog :"), announce), popup_check_id);
    modality_list_ = named(new QComboBox(announce), modality_list_id);
    auto* grid = new QGridLayout(announce);
    grid->addWidget(sound_check_, 0, 0);
    grid->addWidget(sound_list_, 0, 1);
    auto* sound_buttons = new QHBoxLayout;
    sound_buttons->addWidget(play_button_);
    sound_buttons->addWidget(choose_button_);
    sound_buttons->addStretch(1);
    grid->addLayout(sound_buttons, 1, 1);
    grid->addWidget(popup_check_, 2, 0);
    grid->addWidget(modality_list_, 2, 1);
    grid->setColumnStretch(1, 1);

    // clicked comes from the user's action and not from setChecked, so neither filling the dialog
    // nor the undo in announce_clicked calls the handler again.
    connect(sound_check_, &QCheckBox::clicked, this,
            [this] { announce_clicked(sound_check_, popup_check_); });
    connect(popup_check_, &QCheckBox::clicked, this,
            [this] { announce_clicked(popup_check_, sound_check_); });
    // activated is sent for a choice by the user and not for setCurrentIndex; filling the list
    // therefore doesn't set sound_changed_.
    connect(sound_list_, &QComboBox::activated, this, [this](int index) { sound_chosen(index); });
    connect(play_button_, &QPushButton::clicked, this, [this] { play_sound(); });
    connect(choose_button_, &QPushButton::clicked, this, [this] { choose_sound(); });
    return announce;
}

// A group of two radio buttons, one above the other.
QGroupBox* GeneralConfigDialog::make_choice_group(const QString& title, int id,
                                                  QRadioButton*& first, const QString& first_text,
                                                  int first_id, QRadioButton*& second,
                                                  const QString& second_text, int second_id) {
    auto* group = new QGroupBox(title, this);
    if (id != 0)
        named(group, id);
    // first and second refer to the caller's pointers, so this call sets them. Both buttons have
    // the group box as their parent, which makes checking one uncheck the other without touching
    // the buttons of other groups.
    first = named(new QRadioButton(first_text, group), first_id);
    second = named(new QRadioButton(second_text, group), second_id);
    auto* column = new QVBoxLayout(group);
    column->addWidget(first);
    column->addWidget(second);
    column->addStretch(1);
    enter_at_checked({first, second});
    return group;
}

// A number field with what it counts after it.
QLineEdit* GeneralConfigDialog::make_number_field(int id, QWidget* group) {
    auto* field = named(new QLineEdit(group), id);
    // The same limit is applied again when accept reads the field. No validator is set, so text
    // that is not a number can be typed too.
    field->setMaxLength(NUMBER_TEXT);
    field->setMaximumWidth(field->fontMetrics().averageCharWidth() * 8);
    return field;
}

QGroupBox* GeneralConfigDialog::make_wrap_group() {
    auto* wrap = named(new QGroupBox(tr("Default auto-wrap:"), this), 117);
    wrap_edit_ = make_number_field(wrap_edit_id, wrap);
    auto* row = new QHBoxLayout(wrap);
    row->addWidget(wrap_edit_);
    row->addWidget(plain_label(tr("columns (0 = OFF)"), wrap));
    row->addStretch(1);
    return wrap;
}

QGroupBox* GeneralConfigDialog::make_timeout_group() {
    auto* timeout = new QGroupBox(tr("Ring timeout:"), this);
    timeout_edit_ = make_number_field(timeout_edit_id, timeout);
    action_refuse_ = named(new QRadioButton(tr("Refuse"), timeout), action_refuse_id);
    action_not_here_ = named(new QRadioButton(tr("Not here"), timeout), action_not_here_id);
    auto* grid = new QGridLayout(timeout);
    auto* row = new QHBoxLayout;
    row->addWidget(timeout_edit_);
    row->addWidget(plain_label(tr("seconds (0 = never)"), timeout));
    row->addStretch(1);
    // The row spans all three columns, so the field and its text don't widen the column of the
    // Action label below.
    grid->addLayout(row, 0, 0, 1, 3);
    grid->addWidget(plain_label(tr("Action:"), timeout), 1, 0);
    grid->addWidget(action_refuse_, 1, 1);
    grid->addWidget(action_not_here_, 1, 2);
    enter_at_checked({action_refuse_, action_not_here_});
    return timeout;
}

// The desktop session: started with it, rings shown as its notifications,
// and the notification area as the program's only home.
QGroupBox* GeneralConfigDialog::make_desktop_group() {
    auto* desktop = new QGroupBox(tr("Desktop:"), this);
    autostart_check_ = named(new QCheckBox(tr("Start when I log in"), desktop), autostart_check_id);
    notifications_check_ = named(new QCheckBox(tr("Show calls as desktop notifications"), desktop),
                                 notifications_check_id);
    tray_only_check_ = named(
        new QCheckBox(tr("Only an icon in the notification area (from the next start)"), desktop),
        tray_only_check_id);
    autostart_note_ = new QLabel(desktop);
    autostart_note_->setObjectName(QStringLiteral("autostart_note"));
    autostart_note_->setTextFormat(Qt::PlainText);
    autostart_note_->setWordWrap(true);
    autostart_note_->setText(
        tr("(this zndrk32 runs from its build folder, not an installed one: the entry would "
           "break at the next build)"));
    // Has to come after autostart_note_ is created, because it shows or hides that label.
    set_autostart_program(QCoreApplication::applicationFilePath());
    auto* column = new QVBoxLayout(desktop);
    auto* autostart_row = new QHBoxLayout;
    autostart_row->addWidget(autostart_check_);
    autostart_row->addWidget(autostart_note_, 1);
    column->addLayout(autostart_row);
    column->addWidget(notifications_check_);
    column->addWidget(tray_only_check_);
    // Encryption with other Zandrik desktops, and the keys they were seen with.
    private_check_ = named(new QCheckBox(tr("Offer encrypted conversations to other Zandrik "
                                            "desktops"), desktop), private_check_id);
    auto* pins = named(new QPushButton(tr("P&inned parties..."), desktop), pinned_parties_id);
    connect(pins, &QPushButton::clicked, this, [this] { PinnedPartiesDialog::show_pins(this); });
    auto* private_row = new QHBoxLayout;
    private_row->addWidget(private_check_, 1);
    private_row->addWidget(pins);
    column->addLayout(private_row);
    return desktop;
}

bool GeneralConfigDialog::program_in_build_tree(const QString& program) {
    // An empty path would otherwise stand for the working directory, and a CMakeCache.txt there
    // would give a false yes.
    if (program.isEmpty())
        return false;
    // CMake writes this file at the top of a build folder. For /b/zndrk32 the test is whether
    // /b/CMakeCache.txt exists; folders further up are not looked at.
    return QFileInfo::exists(QFileInfo(program).dir().filePath(QStringLiteral("CMakeCache.txt")));
}

void GeneralConfigDialog::set_autostart_program(const QString& program) {
    autostart_note_->setVisible(program_in_build_tree(program));
}

QLayout* GeneralConfigDialog::make_buttons() {
    auto* ok = named(new QPushButton(tr("&OK"), this), ok_id);
    auto* cancel = named(new QPushButton(tr("&Cancel"), this), cancel_id);
    auto* help_button = named(new QPushButton(tr("&Help"), this), help_id);
    // Enter in a number field then presses OK and so runs accept.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &GeneralConfigDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &GeneralConfigDialog::reject);
    connect(help_button, &QPushButton::clicked, this, [this] { show_help(); });
    auto* column = new QVBoxLayout;
    column->addWidget(ok);
    column->addWidget(cancel);
    column->addWidget(help_button);
    column->addStretch(1);
    return column;
}

// Three columns, the buttons at the top of the third and a group under
// them, so the dialog fits a small screen (1280 x 1024 at 192 dots per inch).
void GeneralConfigDialog::lay_out() {
    // By default Tab follows the order in which widgets are created, so creating the buttons last
    // puts them at the end of the Tab order although they sit at the top right.
    QGroupBox* announce = make_announce_group();
    QGroupBox* requests =
        make_choice_group(tr("Process requests for:"), 104, local_only_, tr("Local users only"),
                          local_only_id, anyone_, tr("Anyone"), anyone_id);
    QGroupBox* mode =
        make_choice_group(tr("Default answer mode:"), 0, mode_enabled_, tr("Enabled"),
                          mode_enabled_id, mode_disabled_, tr("Disabled"), mode_disabled_id);
    QGroupBox* disabled = make_choice_group(tr("Result on disable:"), 0, disabled_refuse_,
                                            tr("Refuse"), disabled_refuse_id, disabled_not_here_,
                                            tr("Not here"), disabled_not_here_id);
    QGroupBox* wrap = make_wrap_group();
    QGroupBox* timeout = make_timeout_group();
    QGroupBox* desktop = make_desktop_group();
    QLayout* buttons = make_buttons();

    auto* layout = new QGridLayout(this);
    layout->addWidget(announce, 0, 0, 1, 2);
    layout->addLayout(buttons, 0, 2);
    layout->addWidget(requests, 1, 0);
    layout->addWidget(mode, 1, 1);
    layout->addWidget(disabled, 1, 2);
    layout->addWidget(wrap, 2, 0);
    layout->addWidget(timeout, 2, 1, 1, 2);
    layout->addWidget(desktop, 3, 0, 1, 3);
}

void GeneralConfigDialog::initialise() {
    // The size is settled first because the centred position depends on it.
    adjustSize();
    centre_on_screen(*this);
    // Play stays enabled, since play_sound can still fall back to the beep.
    if (!sound().has_audio_output())
        choose_button_->setEnabled(false);
    fill_sound_list();
    wrap_edit_->setText(QString::number(wrap_cols_));

    // A clear AF_ANYONE bit selects local users only. If the sound and dialog bits are both clear,
    // both boxes start unchecked, because the rule in announce_clicked applies only to clicks.
    const unsigned flags = settings.answer_flags;
    ((flags & AF_ANYONE) != 0 ? anyone_ : local_only_)->setChecked(true);
    popup_check_->setChecked((flags & AF_DIALOG) != 0);
    sound_check_->setChecked((flags & AF_SOUND) != 0);

    (settings.default_answer_mode == ANSWER_MODE_DISABLED ? mode_disabled_ : mode_enabled_)
        ->setChecked(true);

    // An unknown value is logged and leaves both buttons unchecked; accept then writes no timeout
    // action unless the user picks one.
    if (settings.timeout_action == TIMEOUT_REFUSED)
        action_refuse_->setChecked(true);
    else if (settings.timeout_action == TIMEOUT_NOT_HERE)
        action_not_here_->setChecked(true);
    else
        log_message(LOG_ALWAYS, "Bad timeout action (%d)!", settings.timeout_action);

    timeout_edit_->setText(QString::number(settings.ring_timeout));

    // The order of these two items is fixed: index 1 means system modal, both when it is selected
    // here and when accept reads it.
    modality_list_->addItem(tr("Normal"));
    modality_list_->addItem(tr("System modal"));
    modality_list_->setCurrentIndex(settings.sysmodal_rings ? 1 : 0);
    // Reads popup_check_, so that box must have its state by now.
    modality_list_->setEnabled(popup_check_->isChecked());

    (settings.disabled_response == 1 ? disabled_not_here_ : disabled_refuse_)->setChecked(true);

    // Kept so that accept can tell whether the user changed the box; the entry itself is asked, as
    // it is the setting.
    autostart_was_on_ = AutostartEntry().enabled();
    autostart_check_->setChecked(autostart_was_on_);
    notifications_check_->setChecked(settings.desktop_notifications);
    // Read at start-up only, so the file's value is what the next start does.
    tray_only_was_on_ = is_yes(get_profile_string(settings_section, QStringLiteral("tray_only"),
                                                  QStringLiteral("no"), VALUE_TEXT, ini_file));
    tray_only_check_->setChecked(tray_only_was_on_);
    // Without a notification area the option does nothing; it can still be
    // turned off once on.
    if (!desktop().tray_available() && !tray_only_was_on_) {
        // A disabled box keeps its unchecked state, so accept sees no change and writes nothing
        // for it.
        tray_only_check_->setEnabled(false);
        tray_only_check_->setToolTip(no_tray_tip());
    }
    private_check_->setChecked(settings.private_conversations);
}

// The sound in use first (unless it is the beep), the program's own
// sounds, and the system beep; the sound in use selected.
void GeneralConfigDialog::fill_sound_list() {
    const QString current = sound_value_;
    int selected = -1;
    if (!is_beep(current)) {
        const QString name = file_name_of(current);
        sound_list_->addItem(name);
        sound_list_->setItemData(0, current, VALUE_ROLE);
        // A value with a folder is a file of the user's, which the next chosen file replaces; a
        // bare name is one that stays in the list.
        sound_list_->setItemData(0, has_folder(current), CHOSEN_ROLE);
        if (has_folder(current))
            sound_list_->setItemData(0, plain_tip(current), Qt::ToolTipRole);
        selected = 0;
    }
    const QStringList shipped = shipped_sound_names();
    for (const QString& name : shipped) {
        // With RING.WAV in use, a shipped ring.wav would be the same sound twice, so it is
        // skipped. With /music/ring.wav in use both are listed, because the path names a different
        // file.
        if (!is_beep(current) && !has_folder(current) &&
            name.compare(current, Qt::CaseInsensitive) == 0)
            continue; // already listed as the sound in use
        const int row = sound_list_->count();
        sound_list_->addItem(name);
        sound_list_->setItemData(row, name, VALUE_ROLE);
        sound_list_->setItemData(row, false, CHOSEN_ROLE);
    }
    const int beep_row = sound_list_->count();
    sound_list_->addItem(tr("<System beep>"));
    sound_list_->setItemData(beep_row, system_beep_value, VALUE_ROLE);
    sound_list_->setItemData(beep_row, false, CHOSEN_ROLE);
    // selected is still -1 only when the beep is in use, and then the last row is chosen.
    sound_list_->setCurrentIndex(selected >= 0 ? selected : beep_row);
}

void GeneralConfigDialog::announce_clicked(QCheckBox* clicked, QCheckBox* other) {
    // The box has toggled already; unchecking the last checked one is undone.
    if (!clicked->isChecked() && !other->isChecked())
        clicked->setChecked(true);
    // Read after the undo above: unchecking the pop-up box as the last one checked leaves its list
    // enabled.
    modality_list_->setEnabled(popup_check_->isChecked());
}

void GeneralConfigDialog::sound_chosen(int index) {
    // The value comes from the item data because the shown text differs from it: a chosen file
    // shows only its name, and the beep shows a translated label.
    sound_value_ = sound_list_->itemData(index, VALUE_ROLE).toString();
    sound_changed_ = true;
}

// A wave file of the user's: checked now, so a file that cannot be played
// is refused here and not found silent at the next ring.
void GeneralConfigDialog::choose_sound() {
    const bool beep = is_beep(sound_value_);
    QString folder = has_folder(sound_value_) ? folder_of(sound_value_) : QString();
    // A bare name, or a path whose folder no longer exists, gives no usable place to start from.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString path = choose_file(this, folder, beep ? QString() : file_name_of(sound_value_));
    // Empty means the user cancelled; picking the same file again leaves nothing to change.
    if (path.isEmpty() || path == sound_value_)
        return;
    const QString name = QFileInfo(path).fileName();
    // The whole path is checked, folders included, since all of it is what gets stored; a line
    // break in it, for example, would break up the key's line.
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control) {
            message_box(tr("The name of the sound file \"%1\" holds characters the "
                           "settings file cannot store. Please rename the file or "
                           "choose another one.")
                            .arg(name),
                        app_title, MB_OK | MB_ICONERROR);
            return;
        }
    }
    // An empty result means the file passed; any other text is the reason, which goes into the
    // message.
    if (const QString problem = wave_file_problem(path); !problem.isEmpty()) {
        message_box(tr("The sound file \"%1\" cannot be played: %2. Please choose "
                       "another file.")
                        .arg(path, problem),
                    app_title, MB_OK | MB_ICONERROR);
        return;
    }
    // Nothing is changed before both checks have passed, so a refused file leaves the earlier
    // sound in use.
    sound_changed_ = true;
    sound_value_ = path;
    // The new file takes the place of a file chosen earlier; the program's
    // own sounds and the beep stay.
    if (sound_list_->count() > 1 && sound_list_->itemData(0, CHOSEN_ROLE).toBool())
        sound_list_->removeItem(0);
    // Choosing /m/a.wav and then /m/b.wav leaves only b.wav of the two, while a bare name that was
    // in row 0 moves down to row 1.
    sound_list_->insertItem(0, name);
    sound_list_->setItemData(0, path, VALUE_ROLE);
    sound_list_->setItemData(0, true, CHOSEN_ROLE);
    sound_list_->setItemData(0, plain_tip(path), Qt::ToolTipRole);
    // Inserting a row above the current one does not select it, so this is needed. It sends no
    // activated signal either, which is why sound_value_ and sound_changed_ are set directly
    // above.
    sound_list_->setCurrentIndex(0);
}

void GeneralConfigDialog::play_sound() {
    Sound& player = sound();
    // Tries the sound now chosen in the dialog, saved or not. Without audio output, with the beep
    // chosen, with a file that isn't found or when playing fails, control falls through to the
    // beep, so the button always answers.
    if (player.has_audio_output() && !is_beep(sound_value_)) {
        const QString path = find_sound_file(sound_value_);
        if (!path.isEmpty() && player.play_wave_async(path))
            return;
    }
    player.beep();
}

void GeneralConfigDialog::show_help() { help().show_help(HELP_GENERAL_CONFIG); }

// OK: each step updates its setting and writes its key, some only when
// their choice changed.
void GeneralConfigDialog::accept() {
    // A reference and not a copy, so the AF_ANYONE test further down sees the flags as they are
    // after write_announce.
    unsigned& flags = settings.answer_flags;
    const bool sound_on = sound_check_->isChecked();
    const bool popup_on = popup_check_->isChecked();
    // The boxes are compared with the stored bits, not tracked click by click: ticking Sound and
    // clearing it again counts as no change. If either differs, both are written together.
    if (sound_on != ((flags & AF_SOUND) != 0) || popup_on != ((flags & AF_DIALOG) != 0))
        announce_changed_ = true;
    if (announce_changed_)
        write_announce(sound_on, popup_on);

    const bool anyone = anyone_->isChecked();
    if (anyone != ((flags & AF_ANYONE) != 0))
        answer_changed_ = true;

    if (action_refuse_->isChecked())
        write_timeout_action(TIMEOUT_REFUSED);
    else if (action_not_here_->isChecked())
        write_timeout_action(TIMEOUT_NOT_HERE);

    write_ring_timeout(timeout_edit_->text().left(NUMBER_TEXT));

    if (answer_changed_)
        write_answer(anyone);

    const QString wrap_text = wrap_edit_->text().left(NUMBER_TEXT);
    // The comparison is between numbers, so a different text that reads as the same number writes
    // nothing. On a change the typed text is passed on, not the number.
    wrap_cols_ = leading_integer(wrap_text);
    if (wrap_cols_ != settings.auto_wrap_col)
        write_auto_wrap_col(wrap_text);

    // Set only by a choice in the list or a chosen file, so OK alone doesn't rewrite a beep whose
    // spelling the constructor adjusted.
    if (sound_changed_)
        write_ring_sound(is_beep(sound_value_) ? system_beep_value : sound_value_);

    write_default_answer_mode(mode_disabled_->isChecked() ? ANSWER_MODE_DISABLED
                                                          : ANSWER_MODE_ENABLED);
    write_disabled_response(disabled_not_here_->isChecked() ? 1 : 0);
    // Written even while the list is disabled, so the choice is kept for when the pop-up is turned
    // on again.
    write_yes_no(SettingKey::SysmodalRings, modality_list_->currentIndex() == 1);
    if (notifications_check_->isChecked() != settings.desktop_notifications)
        write_yes_no(SettingKey::DesktopNotifications, notifications_check_->isChecked());
    // Compared with what initialise read from the settings file, because the running program may
    // have started with another value.
    if (tray_only_check_->isChecked() != tray_only_was_on_)
        write_setting(QStringLiteral("tray_only"),
                      tray_only_check_->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (private_check_->isChecked() != settings.private_conversations)
        write_yes_no(SettingKey::PrivateConversations, private_check_->isChecked());
    // The autostart entry is the setting itself: written or removed only when changed.
    const bool autostart_on = autostart_check_->isChecked();
    // This comes after the other settings are written, so a failure here costs none of them: the
    // user gets a warning with the entry's path, and the dialog still closes.
    if (autostart_on != autostart_was_on_) {
        AutostartEntry entry;
        if (!(autostart_on ? entry.enable() : entry.disable()))
            message_box((autostart_on ? tr("Zandrik couldn't write the autostart entry %1.")
                                      : tr("Zandrik couldn't remove the autostart entry %1."))
                            .arg(entry.path()),
                        app_title, MB_OK | MB_ICONWARNING);
    }
    QDialog::accept();
}

} // namespace zk
