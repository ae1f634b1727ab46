// TalkIcon: the program's main window and the home of the local talk daemon.
//
// It lives as a small window titled "Zandrik" that shows the answer-mode
// icon, with a tray icon as well where the desktop has a notification area
// (in tray-only mode only the tray icon), and offers the program's menu on
// a click or a key. Creating it finds the PC's own address, opens the daemon
// sockets, loads the settings and then marks it ready; closing it takes
// everything down in a fixed order.
//
// It is the home of the local talk daemon: the daemon's socket events,
// reverse look-ups and timers 7 and 8 arrive here and are handed to it, and
// it gives the daemon its answer mode, its "&Answer" command and its talk
// windows (DaemonHost).
#pragma once

#include "config/missed_calls.h"
#include "config/settings.h"
#include "daemon/daemon_host.h"
#include "platform/host_lookup.h"
#include "platform/message_target.h"
#include "platform/winsock.h"

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace zk {

class DesktopNotifications;
class MissedCallNotifier;
class SwayPlacement;
class RingPresenter;
class TalkDaemon;
class TalkWindow;

// Commands of the menus (also the tray menu's).
constexpr unsigned ID_TALK = 2001;
constexpr unsigned ID_ANSWER = 2002;
constexpr unsigned ID_CONFIG_GENERAL = 2003;
constexpr unsigned ID_ABOUT = 2004;
constexpr unsigned ID_MODE_ENABLED = ANSWER_MODE_ENABLED;
constexpr unsigned ID_MODE_DISABLED = ANSWER_MODE_DISABLED;
constexpr unsigned ID_CONFIG_LOCAL_USERS = 40004;
constexpr unsigned ID_CONFIG_HOTLIST = 40005;
constexpr unsigned ID_CONFIG_WINDOW_STYLE = 40007;
constexpr unsigned ID_MISSED_CALLS = 40102;
constexpr unsigned ID_HELP = 57670;
constexpr unsigned ID_CLOSE = 103;

// Icon resources of the two answer modes; 3333 also names the tray icon.
constexpr unsigned IDI_DISABLED = 3333;
constexpr unsigned IDI_ENABLED = 3334;

// The answer modes: menu text, command and icon.
struct AnswerModeRow {
    const char* text;
    unsigned command;
    unsigned icon;
};
// The texts are shown translated; the setting keeps them in English.
inline constexpr AnswerModeRow answer_modes[] = {
    {QT_TRANSLATE_NOOP("zk::TalkIcon", "Enabled"), ID_MODE_ENABLED, IDI_ENABLED},
    {QT_TRANSLATE_NOOP("zk::TalkIcon", "Disabled"), ID_MODE_DISABLED, IDI_DISABLED}};

class TalkIcon : public QWidget, public MessageTarget, public DaemonHost {
    Q_OBJECT
public:
    TalkIcon();
    ~TalkIcon() override;

    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void handle_timer(unsigned timer_id) override;

    // Runs one menu command.
    void run_command(unsigned command);
    // Opens a talk window, once the icon window is ready; does nothing before.
    void open_talk_window(const TalkCall& call) override;
    bool take_crossing_call(const TalkCall& call, const sockaddr_in& listening) override;
    // Starts the talk named on the command line, if its target parsed.
    void start_command_line_talk();
    // Takes a target handed over by a second start: parses it and talks.
    void handle_command_line(const QString& target);
    // Asks for the program to close through the normal close path.
    void post_close() override;
    // The same, for a preparation that failed: the program ends with status 1.
    void abort_start();
    bool start_failed() const { return start_failed_; }
    void record_missed_call(const QString& caller, const QString& host,
                            const QString& callee) override;
    // The missed calls the icon's menu lists.
    MissedCalls& missed_calls() { return missed_calls_; }
    // The shutdown steps (also run on its own when the desktop session ends).
    void shutdown_steps();
    // Brings the window and every dialog it shows, modeless pop-ups
    // included, to the top (second start); with open_menu and no dialog
    // or pop-up to show, opens the menu as well.
    void bring_to_top(bool open_menu);
    // Opens the menu on the window (or, in tray-only mode, by the tray icon)
    // with its first command active, as a key does.
    void open_menu_from_keyboard();
    // What the user's Close asks about these windows: the conversations it
    // ends (connected or ringing) and, apart, the windows whose call is
    // over but whose text is not saved; empty when nothing would be lost.
    static QString close_question(const std::vector<TalkWindow*>& windows);
    // Tells the user and the log about a failed socket step.
    void report_socket_error(const QString& text, bool show);

    // DaemonHost
    MessageTarget* event_target() override { return this; }
    unsigned answer_mode() const override { return answer_mode_; }
    void start_timer(unsigned timer_id, unsigned interval_ms) override;
    void stop_timer(unsigned timer_id) override;
    void enable_answer_command(bool enabled) override;

    // The local talk daemon.
    TalkDaemon& daemon() const { return *daemon_; }
    // Replaces how rings are shown (the answer dialogs unless a test says
    // otherwise); the presenter must outlive its use here.
    void set_ring_presenter(RingPresenter* presenter);

    bool ready() const { return ready_; }
    unsigned current_icon() const { return current_icon_; }
    QMenu* window_menu() const { return window_menu_; }
    QMenu* tray_menu() const { return tray_menu_; }
    QAction* command_action(unsigned command) const;
    bool tray_icon_installed() const { return tray_installed_; }
    // The tray icon's tip: the program, and the missed calls while there are any.
    QString tray_tip() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build_menus();
    void find_own_address();
    void handle_hostname_resolved(LPARAM status);
    void prepare();
    void set_answer_mode(unsigned command);
    void update_missed_calls_item();
    void show_missed_calls();
    void call_back(const MissedCall& call);
    void set_icon_for_answer_mode();
    void install_tray_icon();
    void update_tray_icon();
    void remove_tray_icon();
    void show_tray_menu();
    QMenu* menu() const { return tray_menu_ ? tray_menu_ : window_menu_; }
    void describe_for_assistive_technology();
    void close_icon();
    // The user's Close: while conversations are connected or hold unsaved
    // text, asks once (Save all, Close, Cancel) before close_icon. A session
    // end or a signal closes through WM_CLOSE and asks nothing.
    void close_by_user();
    bool apply_from_name_rule();
    void open_command_line_talk();
    QAction* add_command(QMenu* menu, const QString& text, unsigned command);

    bool ready_ = false;
    bool closing_ = false;
    bool start_failed_ = false;
    unsigned answer_mode_ = ID_MODE_ENABLED;
    unsigned current_icon_ = IDI_ENABLED;
    QMenu* answer_mode_menu_ = nullptr;
    QMenu* config_menu_ = nullptr;
    QMenu* window_menu_ = nullptr;
    QMenu* tray_menu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    bool tray_installed_ = false;
    // Guarded: the shutdown steps delete the sub-menus, and their items with them.
    std::multimap<unsigned, QPointer<QAction>> actions_;
    HostEntry host_entry_;
    TaskHandle lookup_task_ = 0;
    std::unique_ptr<TalkDaemon> daemon_;
    std::unique_ptr<RingPresenter> dialogs_; // the answer dialogs
    MissedCalls missed_calls_;
    std::unique_ptr<DesktopNotifications> notifications_;
    std::unique_ptr<RingPresenter> notifier_; // the dialogs, with a notification per ring
    std::unique_ptr<MissedCallNotifier> missed_notifier_;
    SwayPlacement* sway_placement_ = nullptr; // while sway is asked to move the window
    bool placed_ = false;
};

// The one icon window, or nullptr.
inline TalkIcon* main_icon = nullptr;

} // namespace zk
