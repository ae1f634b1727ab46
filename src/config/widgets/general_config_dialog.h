// GeneralConfigDialog: "Zandrik Configuration", the daemon-side settings.
//
// How a ring is announced (sound, pop-up, which sound, pop-up modality),
// whose requests are processed, the default auto-wrap column, the default
// answer mode, the answer while disabled, and the ring time-out with its
// action. Nothing changes before OK; OK writes the keys in a fixed order,
// some always and some only when their choice changed, and the daemon
// uses the new values from its next ring on. Controls carry their
// template ids as object names.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zk {

class GeneralConfigDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int sound_check_id = 203;
    static constexpr int sound_list_id = 1053;
    static constexpr int play_id = 109;
    static constexpr int choose_id = 108;
    static constexpr int popup_check_id = 204;
    static constexpr int modality_list_id = 1059;
    static constexpr int local_only_id = 202;
    static constexpr int anyone_id = 201;
    static constexpr int wrap_edit_id = 200;
    static constexpr int mode_enabled_id = 1034;
    static constexpr int mode_disabled_id = 1035;
    static constexpr int disabled_refuse_id = 1038;
    static constexpr int disabled_not_here_id = 1039;
    static constexpr int timeout_edit_id = 1063;
    static constexpr int action_refuse_id = 1065;
    static constexpr int action_not_here_id = 1066;
    static constexpr int ok_id = 102;
    static constexpr int cancel_id = 103;
    static constexpr int help_id = 1004;
    static constexpr int autostart_check_id = 3001;
    static constexpr int notifications_check_id = 3002;
    static constexpr int tray_only_check_id = 3003;
    static constexpr int private_check_id = 3004;
    static constexpr int pinned_parties_id = 3005;

    // The ring sound's list text for the system beep.
    static inline const QString system_beep_item = QStringLiteral("<System beep>");

    explicit GeneralConfigDialog(QWidget* parent = nullptr);
    ~GeneralConfigDialog() override;

    // Asks for a wave file (folder and file name to start from); an empty
    // answer is a cancel. The platform's file dialog unless a test says.
    std::function<QString(QWidget* parent, const QString& folder, const QString& file)>
        choose_file;

    // What "ring_sound" becomes when OK stores the sound choice.
    const QString& sound_value() const { return sound_value_; }

    // A program in its build folder (the build writes CMakeCache.txt beside
    // zndrk32), not an installed one: an autostart entry for it breaks at
    // the next build, which takes the ports' capability, or "make clean".
    static bool program_in_build_tree(const QString& program);
    // The program an autostart entry would start (this one unless a test
    // says), and the note beside the tick that follows from it.
    void set_autostart_program(const QString& program);
    QLabel* autostart_note() const { return autostart_note_; }

    // The tip of the tray_only box where the desktop has no notification area.
    static QString no_tray_tip() {
        return tr("This desktop has no notification area (system tray): Zandrik keeps its "
                  "window.");
    }

public Q_SLOTS:
    void accept() override;

private:
    // The dialog's parts: each group makes its controls and connects them.
    void lay_out();
    QGroupBox* make_announce_group();
    QGroupBox* make_choice_group(const QString& title, int id, QRadioButton*& first,
                                 const QString& first_text, int first_id, QRadioButton*& second,
                                 const QString& second_text, int second_id);
    QLineEdit* make_number_field(int id, QWidget* group);
    QGroupBox* make_wrap_group();
    QGroupBox* make_timeout_group();
    QGroupBox* make_desktop_group();
    QLayout* make_buttons();
    void fill_sound_list();
    void initialise();
    // The announce boxes: a click never leaves both unchecked.
    void announce_clicked(QCheckBox* clicked, QCheckBox* other);
    void sound_chosen(int index);
    void choose_sound();
    void play_sound();
    void show_help();

    QString sound_value_; // a shipped name, a full path, or "<system beep>"
    int wrap_cols_;
    bool answer_changed_ = false;
    bool announce_changed_ = false;
    bool sound_changed_ = false;

    QCheckBox* sound_check_ = nullptr;
    QComboBox* sound_list_ = nullptr;
    QPushButton* play_button_ = nullptr;
    QPushButton* choose_button_ = nullptr;
    QCheckBox* popup_check_ = nullptr;
    QComboBox* modality_list_ = nullptr;
    QRadioButton* local_only_ = nullptr;
    QRadioButton* anyone_ = nullptr;
    QLineEdit* wrap_edit_ = nullptr;
    QRadioButton* mode_enabled_ = nullptr;
    QRadioButton* mode_disabled_ = nullptr;
    QRadioButton* disabled_refuse_ = nullptr;
    QRadioButton* disabled_not_here_ = nullptr;
    QLineEdit* timeout_edit_ = nullptr;
    QRadioButton* action_refuse_ = nullptr;
    QRadioButton* action_not_here_ = nullptr;
    QCheckBox* autostart_check_ = nullptr;
    QLabel* autostart_note_ = nullptr;
    QCheckBox* notifications_check_ = nullptr;
    QCheckBox* tray_only_check_ = nullptr;
    QCheckBox* private_check_ = nullptr;
    bool tray_only_was_on_ = false;
    bool autostart_was_on_ = false;
};

} // namespace zk
