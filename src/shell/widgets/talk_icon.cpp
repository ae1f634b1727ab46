// The icon window: its creation and preparation order, its menus and
// answer modes, the tray icon, the daemon's home, and the shutdown steps.
#include "talk_icon.h"

#include "config/load_settings.h"
#include "config/local_user_list.h"
#include "config/settings.h"
#include "config/widgets/general_config_dialog.h"
#include "config/widgets/hotlist_editor.h"
#include "config/widgets/local_user_editor.h"
#include "config/widgets/missed_calls_dialog.h"
#include "daemon/talk_daemon.h"
#include "daemon/widgets/notifying_ring_presenter.h"
#include "daemon/widgets/widgets_ring_presenter.h"
#include "platform/desktop/desktop_notifications.h"
#include "platform/help.h"
#include "platform/log.h"
#include "platform/net_interface.h"
#include "platform/socket_error_words.h"
#include "platform/desktop/sway_placement.h"
#include "platform/timers.h"
#include "platform/user_interface.h"
#include "platform/widgets/screen_placement.h"
#include "platform/window_messages.h"
#include "protocol/daemon_port.h"
#include "protocol/socket_helpers.h"
#include "protocol/talk_codes.h"
#include "session/widgets/open_talk_dialog.h"
#include "session/widgets/talk_window.h"
#include "session/widgets/window_style_dialog.h"
#include "shell/address_probe.h"
#include "shell/app_globals.h"
#include "shell/command_line.h"
#include "shell/program_start.h"
#include "shell/widgets/about_dialog.h"
#include "shell/widgets/missed_call_notifier.h"
#include "shell/widgets/talk_icon_accessible.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QSystemTrayIcon>
#include <arpa/inet.h>

namespace zk {
namespace {

constexpr unsigned TRAY_ICON_ID = IDI_DISABLED;

constexpr int ICON_SIDE = 48;
constexpr int MARGIN = 8;
constexpr const char* menu_hint = QT_TRANSLATE_NOOP("zk::TalkIcon", "Click for the menu");

// The icon window's line for n missed calls; empty while there are none.
QString missed_calls_line(std::size_t count) {
    if (count == 0)
        return {};
    return count == 1 ? TalkIcon::tr("1 missed call")
                      : TalkIcon::tr("%n missed calls", nullptr, static_cast<int>(count));
}

QSize icon_window_size(const QFontMetrics& metrics) {
    int text_width = std::max(metrics.horizontalAdvance(TalkIcon::tr(menu_hint)),
                              metrics.horizontalAdvance(missed_calls_line(MissedCalls::limit)));
    for (const AnswerModeRow& row : answer_modes)
        text_width = std::max(text_width, metrics.horizontalAdvance(TalkIcon::tr(row.text)));
    // Wide enough that a title bar keeps "Zandrik" beside its icon and
    // three buttons (Qt draws them itself on Wayland).
    text_width = std::max(text_width, metrics.horizontalAdvance(app_title) + 12 * metrics.height());
    return {std::max(ICON_SIDE, text_width) + 2 * MARGIN,
            ICON_SIDE + 3 * metrics.lineSpacing() + 3 * MARGIN};
}

// What a socket error number means and what to do, after a box's own text.
QString explained(int error) {
    const SocketErrorWords words = socket_error_words(error);
    return QStringLiteral("\n\n%1 %2")
        .arg(shown_socket_words(words.happened), shown_socket_words(words.remedy));
}

QString answer_mode_text(unsigned mode) {
    for (const AnswerModeRow& row : answer_modes)
        if (row.command == mode)
            return TalkIcon::tr(row.text);
    return {};
}

QIcon icon_resource(unsigned id) {
    return QIcon(id == IDI_DISABLED ? QStringLiteral(":/icons/disabled.svg")
                                    : QStringLiteral(":/icons/enabled.svg"));
}

} // namespace

TalkIcon::TalkIcon() {
    main_icon = this;
    TalkIconAccessible::install();
    // The talk windows' "&About Zandrik..." shows the same box as the icon's.
    show_about_box = [](QWidget* owner) {
        AboutDialog about(version_text, QString::fromStdString(socket_library_description()),
                          owner);
        // From a talk window: modal to it alone, the other conversations go on.
        about.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
        about.exec();
    };
    // The daemon first: its lists exist before anything can reach them.
    daemon_ = std::make_unique<TalkDaemon>(*this);
    auto popups = std::make_unique<WidgetsRingPresenter>(*daemon_, this);
    // A ring's pop-up opens off the conversations' text.
    popups->set_keep_clear([] {
        std::vector<QRect> panes;
        for (const TalkWindow* window : talk_windows) {
            // A window still to appear (its call is ringing this very
            // program, say) is kept clear of whole: its panes are not laid out yet.
            if (!window->revealed()) {
                panes.push_back(window->frameGeometry());
                continue;
            }
            if (!window->isVisible() || window->isMinimized())
                continue;
            for (const QWidget* pane :
                 {window->findChild<const QWidget*>(QString::number(TalkWindow::hisedit_id)),
                  window->findChild<const QWidget*>(QString::number(TalkWindow::myedit_id))})
                if (pane && pane->isVisible())
                    panes.emplace_back(pane->mapToGlobal(QPoint(0, 0)), pane->size());
        }
        return panes;
    });
    dialogs_ = std::move(popups);
    // The desktop's notification server is reached with the first ring.
    notifications_ = std::make_unique<DesktopNotifications>();
    notifier_ = std::make_unique<NotifyingRingPresenter>(*dialogs_, *daemon_, *notifications_);
    missed_notifier_ = std::make_unique<MissedCallNotifier>(*notifications_);
    connect(missed_notifier_.get(), &MissedCallNotifier::call_back, this, &TalkIcon::call_back);
    // Not from inside the bus's signal: the list is a modal dialog.
    connect(missed_notifier_.get(), &MissedCallNotifier::show_list, this,
            &TalkIcon::show_missed_calls, Qt::QueuedConnection);
    daemon_->set_ring_presenter(notifier_.get());
    // The answer mode the window starts in.
    read_setting(SettingKey::DefaultAnswerMode);
    answer_mode_ = settings.default_answer_mode;

    setWindowTitle(app_title);
    // A small window of fixed size: nothing to maximise.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFocusPolicy(Qt::StrongFocus); // the menu opens from the keyboard too
    setFixedSize(icon_window_size(fontMetrics()));
    setAttribute(Qt::WA_QuitOnClose, false); // the close path quits on its own
    // The tray icon shows beside the window wherever there is a tray: it is
    // what a desktop with a notification area leads its users to look for.
    if (notification_area_exists)
        install_tray_icon();

    // Qt menus cannot fail to be made, so the "Zandrik: aborting" boxes have no case here.
    missed_calls_.load();
    build_menus();
    set_icon_for_answer_mode();
    find_own_address();
}

TalkIcon::~TalkIcon() {
    if (!closing_)
        shutdown_steps();
    // The dialogs go while the daemon still knows its rings, and both
    // while the window they call back is whole.
    daemon_->set_ring_presenter(nullptr);
    notifier_.reset();
    missed_notifier_.reset();
    notifications_.reset();
    dialogs_.reset();
    daemon_.reset();
    if (main_icon == this)
        main_icon = nullptr;
}

QAction* TalkIcon::add_command(QMenu* menu, const QString& text, unsigned command) {
    QAction* action = menu->addAction(text);
    connect(action, &QAction::triggered, this, [this, command] { run_command(command); });
    actions_.emplace(command, action);
    return action;
}

QAction* TalkIcon::command_action(unsigned command) const {
    auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second.data();
}

// Builds the answer-mode, configuration and window (or tray) menus.
void TalkIcon::build_menus() {
    answer_mode_menu_ = new QMenu(tr("A&nswer Mode"), this);
    for (const AnswerModeRow& row : answer_modes) {
        QAction* action = add_command(answer_mode_menu_, tr(row.text), row.command);
        action->setCheckable(true);
        action->setChecked(row.command == answer_mode_);
    }
    config_menu_ = new QMenu(tr("Con&figure"), this);
    add_command(config_menu_, tr("&General"), ID_CONFIG_GENERAL);
    add_command(config_menu_, tr("&Local users"), ID_CONFIG_LOCAL_USERS);
    add_command(config_menu_, tr("&Hotlist"), ID_CONFIG_HOTLIST);
    add_command(config_menu_, tr("&Window Style"), ID_CONFIG_WINDOW_STYLE);

    QMenu* menu = new QMenu(this);
    menu->setAccessibleName(app_title);
    const bool tray_mode = tray_only_mode();
    if (tray_mode)
        add_command(menu, tr("&Close"), ID_CLOSE);
    add_command(menu, tr("&Talk..."), ID_TALK);
    add_command(menu, tr("&Answer"), ID_ANSWER)->setEnabled(false);
    add_command(menu, tr("&Missed calls"), ID_MISSED_CALLS);
    update_missed_calls_item();
    menu->addMenu(answer_mode_menu_);
    menu->addMenu(config_menu_);
    menu->addSeparator();
    add_command(menu, tr("A&bout..."), ID_ABOUT);
    add_command(menu, tr("&Help"), ID_HELP);
    if (!tray_mode) {
        // The window menu stands in for the system menu, whose Close it keeps.
        menu->addSeparator();
        add_command(menu, tr("&Close"), ID_CLOSE);
    }
    (tray_mode ? tray_menu_ : window_menu_) = menu;
}

// Finds own_address: the kernel's route source, else an interface with a
// carrier, else the host name's address.
void TalkIcon::find_own_address() {
    int error = 0;
    const std::uint32_t tested = address_probe().route_source(error);
    if (error != 0) {
        message_box(tr("Couldn't get socket for IP-address determination.  Aborting!") +
                        explained(error),
                    QString::fromStdString(numbered_socket_error("WinSock error #", error)),
                    MB_OK | MB_ICONWARNING);
        abort_start();
        return;
    }
    if (const std::optional<std::uint32_t> chosen =
            choose_own_address(tested, list_interfaces())) {
        own_address = *chosen;
        prepare();
        return;
    }
    std::string host_name;
    if (ws_gethostname(host_name) != 0) {
        const int code = last_socket_error();
        const int answer = message_box(
            tr("Zandrik couldn't get your hostname from the system's socket library.  This could "
               "indicate a problem with your system configuration, or a problem with the winsock.  "
               "Please talk to your system administrator or network vendor - Zandrik will now "
               "abort.  Would you like to look at the relevant Zandrik help page?") +
                explained(code),
            QString::fromStdString(numbered_socket_error("gethostname() error #", code)),
            MB_YESNO | MB_ICONWARNING);
        if (answer == IDYES)
            help().show_closing_help(HELP_HOSTNAME_PROBLEM);
        abort_start();
        return;
    }
    lookup_task_ = async_get_host_by_name(this, WM_HOSTNAME_RESOLVED, host_name, &host_entry_);
    if (lookup_task_ == 0) {
        report_socket_error(QStringLiteral("Couldn't initiate async hostname resolution"), false);
        abort_start();
    }
}

void TalkIcon::handle_hostname_resolved(LPARAM status) {
    lookup_task_ = 0;
    if (select_error(status) == 0 && !host_entry_.addresses.empty()) {
        own_address = host_entry_.addresses.front();
        prepare();
        return;
    }
    const int answer = message_box(
        tr("Zandrik couldn't resolve the hostname it got from gethostname() into an IP address.  "
           "This could indicate a problem with your DNS configuration (is your host registered?), "
           "or a problem with the system's socket library.  Please talk to your system "
           "administrator or network vendor - Zandrik will now abort.  Would you like to look at "
           "the relevant Zandrik help page?"),
        tr("gethostbyname() error"), MB_YESNO | MB_ICONERROR);
    if (answer == IDYES)
        help().show_closing_help(HELP_HOSTNAME_PROBLEM);
    abort_start();
}

// Daemon sockets, settings, then ready and the command-line talk.
void TalkIcon::prepare() {
    // The launcher bound the ports before it gave up the right to; what it
    // could not bind is told here as if the daemon had tried.
    const std::optional<BoundPorts> bound = take_launcher_ports();
    if (!daemon_->open_daemon_sockets(daemon_port(VARIANT_NTALK), daemon_port(VARIANT_OTALK),
                                      bound ? &*bound : nullptr)) {
        start_failed_ = true; // the daemon has asked for the close
        return;
    }
    if (!LoadSettings()) {
        abort_start();
        return;
    }
    ready_ = true;
    start_command_line_talk();
}

void TalkIcon::report_socket_error(const QString& text, bool show) {
    zk::report_socket_error(text, show);
}

LRESULT TalkIcon::handle_message(unsigned message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_HOSTNAME_RESOLVED:
        if (wparam == lookup_task_)
            handle_hostname_resolved(lparam);
        return 0;
    case WM_NTALKD_EVENT:
    case WM_OTALKD_EVENT:
    case WM_ANNOUNCE_RESOLVED:
        daemon_->handle_message(message, wparam, lparam);
        return 0;
    case WM_TRAY_NOTIFY:
        // The tray icon shows in both modes, and opens the menu in both.
        if (wparam == TRAY_ICON_ID && lparam == WM_LBUTTONDOWN && tray_installed_ &&
            !(daemon_ && daemon_->modal_ring_running()))
            show_tray_menu();
        return 0;
    case WM_COMMAND:
        run_command(static_cast<unsigned>(wparam));
        return 0;
    case WM_CLOSE:
        close_icon();
        return 0;
    default:
        return 0;
    }
}

void TalkIcon::handle_timer(unsigned timer_id) { daemon_->handle_timer(timer_id); }

void TalkIcon::start_timer(unsigned timer_id, unsigned interval_ms) {
    set_timer(this, timer_id, interval_ms);
}

void TalkIcon::stop_timer(unsigned timer_id) { kill_timer(this, timer_id); }

void TalkIcon::enable_answer_command(bool enabled) {
    const auto [first, last] = actions_.equal_range(ID_ANSWER);
    for (auto it = first; it != last; ++it)
        if (it->second)
            it->second->setEnabled(enabled);
}

void TalkIcon::set_ring_presenter(RingPresenter* presenter) {
    daemon_->set_ring_presenter(presenter);
}

void TalkIcon::run_command(unsigned command) {
    switch (command) {
    case ID_MODE_ENABLED:
    case ID_MODE_DISABLED:
        set_answer_mode(command);
        break;
    case ID_MISSED_CALLS:
        show_missed_calls();
        break;
    case ID_ABOUT: {
        AboutDialog about(version_text, QString::fromStdString(socket_library_description()),
                          this);
        about.exec();
        break;
    }
    case ID_HELP:
        help().show_help(HELP_CONTENTS_CONTEXT);
        break;
    case ID_CLOSE:
        close_by_user();
        break;
    case ID_ANSWER:
        daemon_->show_answer_list();
        break;
    case ID_CONFIG_GENERAL: {
        GeneralConfigDialog dialog(this);
        dialog.exec();
        break;
    }
    case ID_CONFIG_LOCAL_USERS: {
        LocalUserEditor editor(this);
        editor.exec();
        break;
    }
    case ID_CONFIG_HOTLIST: {
        HotlistEditor editor(this);
        editor.exec();
        break;
    }
    case ID_TALK: {
        OpenTalkDialog dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            open_talk_window(dialog.call());
        break;
    }
    case ID_CONFIG_WINDOW_STYLE: {
        // The defaults: only "Set &Defaults" has a lasting effect here.
        WindowStyleDialog dialog(settings.their_text_color, settings.their_back_color,
                                 settings.my_text_color, settings.my_back_color,
                                 settings.talk_font, settings.side_by_side, this, false);
        dialog.exec();
        break;
    }
    default:
        break;
    }
}

void TalkIcon::set_answer_mode(unsigned command) {
    for (const AnswerModeRow& row : answer_modes)
        if (QAction* action = command_action(row.command))
            action->setChecked(row.command == command);
    answer_mode_ = command;
    set_icon_for_answer_mode();
}

// What the window says to assistive technology: its name, its answer mode
// and how to reach its commands.
void TalkIcon::describe_for_assistive_technology() {
    setAccessibleName(app_title);
    QString missed = missed_calls_line(missed_calls_.count());
    if (!missed.isEmpty())
        missed = QStringLiteral(" %1.").arg(missed);
    setAccessibleDescription(
        tr("Answer mode %1.%2 Press Return, Space or the Menu key for the menu.")
            .arg(answer_mode_text(answer_mode_), missed));
}

// The tray icon's tip: the program, and the missed calls while there are any.
QString TalkIcon::tray_tip() const {
    const QString missed = missed_calls_line(missed_calls_.count());
    return missed.isEmpty() ? app_title : QStringLiteral("%1: %2").arg(app_title, missed);
}

void TalkIcon::record_missed_call(const QString& caller, const QString& host,
                                  const QString& callee) {
    // A file that cannot be written is logged; the call stays in the menu's list.
    // Stamped by the program's clock, which the tests drive too.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(calendar_time(), Qt::UTC);
    const MissedCall call{now, caller, host, callee};
    missed_calls_.add(call);
    update_missed_calls_item();
    if (missed_notifier_)
        missed_notifier_->notify(call);
}

// "Missed calls" with their count, grayed while there are none; the
// window, its tip and the tray's tip show the count too.
void TalkIcon::update_missed_calls_item() {
    const std::size_t count = missed_calls_.count();
    QString tip = tr("Click, or press Return, for Zandrik's menu");
    if (count > 0)
        tip = QStringLiteral("%1\n%2").arg(missed_calls_line(count), tip);
    setToolTip(tip);
    describe_for_assistive_technology();
    if (tray_installed_ && tray_)
        tray_->setToolTip(tray_tip());
    update();
    if (count == 0 && missed_notifier_)
        missed_notifier_->withdraw_all(); // cleared: nothing is left to call back
    QAction* action = command_action(ID_MISSED_CALLS);
    if (!action)
        return;
    action->setText(count == 0 ? tr("&Missed calls") : tr("&Missed calls (%1)").arg(count));
    action->setEnabled(count > 0);
}

// The list; "Call back" opens a talk window to the caller, as the name that was called.
void TalkIcon::show_missed_calls() {
    MissedCallsDialog dialog(missed_calls_, this);
    const bool calling_back = dialog.exec() == QDialog::Accepted && dialog.chosen();
    update_missed_calls_item();
    if (calling_back)
        call_back(*dialog.chosen());
}

// A talk window to a missed call's caller, as the name that was called.
void TalkIcon::call_back(const MissedCall& call) {
    QString from = call.callee;
    if (local_users.count() > 0 && local_users.find(from) < 0)
        from = local_users.at(0).name;
    open_talk_window({.variant = 0,
                      .remote_user = call.caller,
                      .local_user = from,
                      .host = call.host,
                      .tty = QString(),
                      .remote_address = 0,
                      .initiator = true});
}

void TalkIcon::set_icon_for_answer_mode() {
    current_icon_ = answer_mode_ == ID_MODE_DISABLED ? IDI_DISABLED : IDI_ENABLED;
    setWindowIcon(icon_resource(current_icon_));
    describe_for_assistive_technology();
    if (tray_installed_)
        update_tray_icon();
    update();
}

void TalkIcon::install_tray_icon() {
    if (!tray_) {
        tray_ = new QSystemTrayIcon(this);
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    const LPARAM mouse = reason == QSystemTrayIcon::Trigger ? WM_LBUTTONDOWN
                                                                            : WM_RBUTTONDOWN;
                    send_message(this, WM_TRAY_NOTIFY, TRAY_ICON_ID, mouse);
                });
    }
    tray_->setIcon(icon_resource(current_icon_));
    tray_->setToolTip(tray_tip());
    tray_->show();
    if (!tray_->isVisible())
        log_message(LOG_ALWAYS, "Couldn't install tray icon...");
    tray_installed_ = true; // counts as installed all the same
}

void TalkIcon::update_tray_icon() {
    if (!tray_installed_)
        install_tray_icon();
    tray_->setIcon(icon_resource(current_icon_));
    tray_->setToolTip(tray_tip());
}

void TalkIcon::remove_tray_icon() {
    if (tray_)
        tray_->hide();
    tray_installed_ = false;
}

void TalkIcon::show_tray_menu() {
    QMenu* const shown = menu();
    if (!shown)
        return;
    const QPoint cursor = QCursor::pos();
    activateWindow();
    shown->popup(QPoint(cursor.x() - shown->sizeHint().width() / 2, cursor.y()));
}

void TalkIcon::open_menu_from_keyboard() {
    QMenu* const shown = menu();
    if (!shown)
        return;
    QPoint at;
    if (!tray_only_mode()) {
        at = mapToGlobal(QPoint(MARGIN, height() / 2));
    } else if (tray_ && tray_->geometry().isValid()) {
        at = tray_->geometry().bottomLeft();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        at = screen->availableGeometry().center();
    }
    shown->popup(at);
    // The first harmless command is active, so the arrow keys and Return
    // work at once: "&Talk...", never "&Close" (the tray menu's first item),
    // which one Return would run.
    const QAction* close = command_action(ID_CLOSE);
    for (QAction* action : shown->actions())
        if (action->isEnabled() && !action->isSeparator() && action != close) {
            shown->setActiveAction(action);
            break;
        }
}

void TalkIcon::handle_command_line(const QString& target) {
    command_line.command_line_target = target;
    if (!parse_target(command_line) || !apply_from_name_rule())
        return;
    log_message(LOG_DETAILS, "Received comm-line msg, talking %s@%s...",
                command_line.cmd_user.toUtf8().constData(),
                command_line.cmd_host.toUtf8().constData());
    open_command_line_talk();
}

void TalkIcon::open_talk_window(const TalkCall& call) {
    if (!ready_)
        return;
    new TalkWindow(call); // it lists itself in talk_windows and frees itself when closed
}

bool TalkIcon::take_crossing_call(const TalkCall& call, const sockaddr_in& listening) {
    for (TalkWindow* window : talk_windows)
        if (window->session().take_crossing_call(call, listening))
            return true;
    return false;
}

void TalkIcon::bring_to_top(bool open_menu) {
    if (!tray_only_mode()) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    }
    // Then every pop-up the program shows, modeless ones too (the pop-ups
    // of ringing calls, the answer list), so none stays hidden behind
    // other windows; a modal one ends on top and gets the keyboard.
    QWidget* last_raised = nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window != this && window->isVisible() && qobject_cast<QDialog*>(window)) {
            window->raise();
            last_raised = window;
        }
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    } else if (last_raised) {
        last_raised->activateWindow();
    } else if (open_menu) {
        open_menu_from_keyboard();
    }
}

void TalkIcon::start_command_line_talk() {
    if (command_line.target_parsed && apply_from_name_rule())
        open_command_line_talk();
}

// An empty from-name becomes the first local user name; false when there is none.
bool TalkIcon::apply_from_name_rule() {
    if (!command_line.from_name.isEmpty())
        return true;
    if (local_users.count() == 0)
        return false;
    command_line.from_name = local_users.at(0).name;
    return true;
}

// Opens the talk to the parsed target, as its caller.
void TalkIcon::open_command_line_talk() {
    open_talk_window({.variant = 0,
                      .remote_user = command_line.cmd_user,
                      .local_user = command_line.from_name,
                      .host = command_line.cmd_host,
                      .tty = command_line.cmd_tty,
                      .remote_address = 0,
                      .initiator = true});
}

void TalkIcon::post_close() { post_message(this, WM_CLOSE, 0, 0); }

void TalkIcon::abort_start() {
    start_failed_ = true;
    post_close();
}

void TalkIcon::shutdown_steps() {
    if (lookup_task_ != 0) {
        cancel_async_request(lookup_task_);
        lookup_task_ = 0;
    }
    daemon_->destroy_table_entries();
    daemon_->destroy_host_requests();
    daemon_->close_daemon_sockets();
    while (!talk_windows.empty())
        talk_windows.front()->close_window();
    daemon_->destroy_answer_list();
    daemon_->destroy_rings();
    delete answer_mode_menu_;
    answer_mode_menu_ = nullptr;
    delete config_menu_;
    config_menu_ = nullptr;
    if (notification_area_exists)
        remove_tray_icon();
}

void TalkIcon::close_icon() {
    if (closing_)
        return;
    closing_ = true;
    shutdown_steps();
    hide();
    if (main_icon == this)
        main_icon = nullptr;
    // A program that could not start ends with a failure status, so a
    // script (make run) sees it.
    if (quit_message_loop)
        quit_message_loop(start_failed_ ? 1 : 0);
    deleteLater();
}

void TalkIcon::closeEvent(QCloseEvent* event) {
    event->ignore(); // closing goes through close_icon, which hides and frees the window
    close_by_user();
}

QString TalkIcon::close_question(const std::vector<TalkWindow*>& windows) {
    // A conversation ends only while its call runs (connected, or ringing
    // the party); a window whose call is over loses only its text.
    int running = 0;
    int unsaved_only = 0;
    for (TalkWindow* window : windows) {
        if (window->connected() || window->session().inviting())
            ++running;
        else if (window->has_unsaved_text())
            ++unsaved_only;
    }
    QStringList lines;
    if (running == 1)
        lines << tr("Closing Zandrik ends 1 conversation.");
    else if (running > 1)
        lines << tr("Closing Zandrik ends %n conversations.", nullptr, running);
    // Whole sentences for the translators: "other" when conversations were named first.
    if (unsaved_only == 1)
        lines << (running > 0 ? tr("1 other talk window holds text that is not saved.")
                              : tr("1 talk window holds text that is not saved."));
    else if (unsaved_only > 1)
        lines << (running > 0
                      ? tr("%n other talk windows hold text that is not saved.", nullptr,
                           unsaved_only)
                      : tr("%n talk windows hold text that is not saved.", nullptr, unsaved_only));
    return lines.join(u'\n');
}

// Under sway the window floats over the middle of the tiled ones: the
// first time it shows, sway is asked to put it in the corner instead.
void TalkIcon::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (placed_ || event->spontaneous())
        return;
    placed_ = true;
    if (window_places_are_known() || !SwayPlacement::available())
        return;
    sway_placement_ = new SwayPlacement(this);
    connect(sway_placement_, &SwayPlacement::finished, this, [this] {
        sway_placement_->deleteLater();
        sway_placement_ = nullptr;
    });
    sway_placement_->move_to_corner(app_title, size());
}

void TalkIcon::close_by_user() {
    if (closing_)
        return;
    const QString text = close_question(talk_windows);
    if (!text.isEmpty()) {
        const std::vector<QPointer<TalkWindow>> ending(talk_windows.begin(), talk_windows.end());
        const int answer = message_box(text, app_title, MB_SAVEALLCLOSECANCEL | MB_ICONQUESTION);
        if (closing_)
            return; // closed meanwhile (a session end)
        if (answer != IDYES && answer != IDNO)
            return;
        if (answer == IDYES) {
            for (const QPointer<TalkWindow>& window : ending) {
                // A save the user cancels keeps the program open: nothing is lost.
                if (window && window->has_unsaved_text() && !window->save_conversation())
                    return;
                if (closing_)
                    return;
            }
        }
    }
    close_icon();
}

// The answer-mode icon, the mode in words and how to open the menu; a
// focus frame when the keyboard is here.
void TalkIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    windowIcon().paint(&painter, QRect((width() - ICON_SIDE) / 2, MARGIN, ICON_SIDE, ICON_SIDE));
    const int line = fontMetrics().lineSpacing();
    QStringList lines{answer_mode_text(answer_mode_)};
    if (const QString missed = missed_calls_line(missed_calls_.count()); !missed.isEmpty())
        lines << missed;
    lines << tr(menu_hint);
    painter.setPen(palette().color(QPalette::WindowText));
    // The lines sit in the middle of the room kept for three.
    int top = ICON_SIDE + 2 * MARGIN + (3 - static_cast<int>(lines.size())) * line / 2;
    for (const QString& text : lines) {
        painter.drawText(QRect(MARGIN / 2, top, width() - MARGIN, line),
                         Qt::AlignHCenter | Qt::TextSingleLine, text);
        top += line;
    }
    if (hasFocus()) {
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
}

void TalkIcon::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window_menu_)
        window_menu_->popup(event->globalPosition().toPoint());
}

// Return, Enter, Space, the Menu key and Shift+F10 open the menu.
void TalkIcon::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    if ((plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
                   key == Qt::Key_Menu)) ||
        (modifiers == Qt::ShiftModifier && key == Qt::Key_F10)) {
        open_menu_from_keyboard();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A right click, and the context-menu request of the desktop's own keys.
void TalkIcon::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse) {
        if (window_menu_)
            window_menu_->popup(event->globalPos());
    } else {
        open_menu_from_keyboard();
    }
    event->accept();
}

} // namespace zk
