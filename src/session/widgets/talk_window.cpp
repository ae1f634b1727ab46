// The talk window: construction, the pane layout and its persistence, the
// status line, the menu commands with their enable rules, and closing.
#include "session/widgets/talk_window.h"

#include "config/hot_list.h"
#include "config/settings.h"
#include "platform/help.h"
#include "platform/log.h"
#include "platform/printable_text.h"
#include "platform/user_interface.h"
#include "platform/timers.h"
#include "platform/widgets/elided_label.h"
#include "platform/widgets/screen_placement.h"
#include "platform/winsock.h"
#include "session/transcript.h"
#include "session/widgets/key_change_dialog.h"
#include "session/widgets/pane_style.h"
#include "session/widgets/privacy_status.h"
#include "session/widgets/received_pane.h"
#include "session/widgets/talk_edit.h"
#include "session/widgets/verification_code_view.h"
#include "session/widgets/window_style_dialog.h"
#include "session/widgets/wrap_size_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <algorithm>

namespace zk {

namespace {

constexpr const char* connected_text = QT_TRANSLATE_NOOP("zk::TalkWindow", "CONNECTED");
// The auto-wrap pane is as wide as its longest text.
constexpr const char* wrap_indicator_text =
    QT_TRANSLATE_NOOP("zk::TalkWindow", "Remote Auto-Wrap : OFF (Zandrik detected)");

} // namespace

TalkWindow::TalkWindow(const TalkCall& call) : call_(call) {
    talk_windows.push_back(this);
    side_by_side_ = settings.side_by_side;
    their_text_color_ = settings.their_text_color;
    their_back_color_ = settings.their_back_color;
    my_text_color_ = settings.my_text_color;
    my_back_color_ = settings.my_back_color;
    window_font_ = settings.talk_font;
    remote_wrap_col_ = std::max(settings.auto_wrap_col, 0);
    remote_tty_ = call.tty.isEmpty() ? QStringLiteral("Any") : call.tty;
    started_ = calendar_time();
    session_ = std::make_unique<TalkSession>(*this, call);

    build_menus();
    const WindowRect& rect = settings.talk_window_rect;
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    cascade_from_last();
    QString host = call.host;
    if (host.isEmpty())
        host = QString::fromStdString(dotted(call.remote_address));
    set_title(tr("Talk with %1").arg(call.remote_user + u'@' + host));
    build_status_bar();
    show_wrap_col();

    panes_ = new QWidget(this);
    setCentralWidget(panes_);
    panes_->installEventFilter(this);
    hisedit_ = new ReceivedPane(panes_);
    hisedit_->setObjectName(QString::number(hisedit_id));
    myedit_ = new TalkEdit(panes_);
    myedit_->setObjectName(QString::number(myedit_id));
    // The window's title names the party; the panes say whose text they hold.
    myedit_->setAccessibleName(tr("Your text"));
    hisedit_->setAccessibleName(tr("Their text"));
    TalkSession* session = session_.get();
    hisedit_->set_room_hook([session] { session->resume_reading(); });
    myedit_->set_conversation([session](char32_t c) { return session->send_char(c); },
                              [session](std::string bytes) { session->send_block(std::move(bytes)); },
                              [session] { return session->connected(); });
    myedit_->set_wrap_col(remote_wrap_col_);
    apply_colours_and_font();
    // The talk starts before the window is shown, and the window waits for
    // its first ring (see reveal): the requests go out without waiting for
    // the window to be mapped and painted.
    log_message(LOG_TRACE, "TalkWindow created for %s", call.remote_user.toUtf8().constData());
    session_->Start_Talk();

    connect(myedit_, &QPlainTextEdit::selectionChanged, this, &TalkWindow::update_commands);
    connect(myedit_, &QPlainTextEdit::textChanged, this, [this] { unsaved_ = true; });
    connect(hisedit_, &ReceivedPane::selectionChanged, this, &TalkWindow::update_commands);
    connect(hisedit_, &ReceivedPane::textChanged, this, [this] { unsaved_ = true; });
    connect(qApp, &QApplication::focusChanged, this, &TalkWindow::update_commands);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TalkWindow::update_commands);

    myedit_->setFocus();
    update_commands();
    set_timer(this, REVEAL_TIMER, REVEAL_MS);
}

void TalkWindow::reveal() {
    kill_timer(this, REVEAL_TIMER);
    if (revealed_ || closing_)
        return;
    revealed_ = true;
    // A rectangle stored on a larger screen or at a smaller scale factor
    // (or dragged half off it) must not leave the window, or its title bar,
    // out of reach: fitted before it shows, as the platform would otherwise
    // push it into the screen's corner without room for the frame.
    fit_on_screen(*this);
    show();
    fit_on_screen(*this);
    layout_ready_ = true;
    lay_out_panes();
}

void TalkWindow::set_up_waits() { reveal(); }

LRESULT TalkWindow::handle_message(unsigned, WPARAM, LPARAM) { return 0; }

void TalkWindow::handle_timer(unsigned timer_id) {
    if (timer_id == REVEAL_TIMER)
        reveal();
}

TalkWindow::~TalkWindow() {
    timer_service().kill_timers_of(this);
    // The panes go after this body, and their going moves the focus and
    // the selection: no signal may reach this half-destroyed window.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    for (QWidget* pane : std::initializer_list<QWidget*>{myedit_, hisedit_})
        if (pane)
            disconnect(pane, nullptr, this, nullptr);
    std::erase(talk_windows, this);
    log_message(LOG_TRACE, "TalkWindow destroyed");
}

void TalkWindow::build_menus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    add_command(file, tr("&Try again\tCtrl+T"), ID_TRY_AGAIN, tr("Re-initiate a talk request"),
                {QKeySequence(Qt::CTRL | Qt::Key_T)});
    add_command(file, tr("&Close connection\tCtrl+Q"), ID_CLOSE_CONNECTION,
                tr("Close the connection"), {QKeySequence(Qt::CTRL | Qt::Key_Q)});
    if (!settings.auto_hotlist)
        add_command(file, tr("&Add remote user to hotlist"), ID_ADD_TO_HOTLIST,
                    tr("Add the current user to your hotlist"));
    file->addSeparator();
    add_command(file, tr("&Save conversation..."), ID_SAVE_CONVERSATION,
                tr("Save both panes to a text file"));
    file->addSeparator();
    add_command(file, tr("E&xit"), ID_EXIT, tr("Close this talk window"));

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    add_command(edit, tr("&Copy\tCtrl+C"), ID_COPY, tr("Copy selected text to the clipboard"),
                {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    add_command(edit, tr("&Paste\tCtrl+V"), ID_PASTE,
                tr("Paste clipboard text to the talk connection"),
                {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});

    QMenu* configure = menuBar()->addMenu(tr("&Configure"));
    add_command(configure, tr("&Window Style"), ID_WINDOW_STYLE,
                tr("Configure window layout, colors, and fonts"));
    add_command(configure, tr("&AutoWrap"), ID_AUTOWRAP, tr("Configure remote line length"));

    QMenu* help_menu = menuBar()->addMenu(tr("&Help"));
    add_command(help_menu, tr("&Index"), ID_HELP_INDEX, QString());
    add_command(help_menu, tr("&Using Help"), ID_HELP_USING, QString());
    help_menu->addSeparator();
    add_command(help_menu, tr("&About Zandrik..."), ID_ABOUT, QString());

    // The help key opens the help as well.
    auto* help_key = new QAction(this);
    help_key->setShortcut(QKeySequence::HelpContents);
    connect(help_key, &QAction::triggered, this, [] { help().show_help(57670); });
    addAction(help_key);

    for (QMenu* menu : {file, edit, configure, help_menu})
        connect(menu, &QMenu::aboutToShow, this, &TalkWindow::update_commands);
}

QAction* TalkWindow::add_command(QMenu* menu, const QString& text, unsigned command,
                                 const QString& prompt, const QList<QKeySequence>& keys) {
    QAction* action = menu->addAction(text);
    if (!prompt.isEmpty())
        action->setStatusTip(prompt);
    if (!keys.isEmpty())
        action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, [this, command] { run_command(command); });
    actions_[command] = action;
    return action;
}

QAction* TalkWindow::command_action(unsigned command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

void TalkWindow::build_status_bar() {
    QStatusBar* bar = statusBar();
    message_pane_ = new ElidedLabel(bar);
    bar->addWidget(message_pane_, 1);
    bar->installEventFilter(this);
    connected_pane_ = new QLabel(bar);
    connected_pane_->setTextFormat(Qt::PlainText);
    connected_pane_->setFrameShape(QFrame::Panel);
    connected_pane_->setFrameShadow(QFrame::Sunken);
    connected_pane_->setAlignment(Qt::AlignCenter);
    const int margin = 2 * (connected_pane_->frameWidth() + 4);
    connected_pane_->setFixedWidth(
        connected_pane_->fontMetrics().horizontalAdvance(tr(connected_text)) + margin);
    bar->addPermanentWidget(connected_pane_);
    wrap_pane_ = new QLabel(bar);
    wrap_pane_->setTextFormat(Qt::PlainText);
    wrap_pane_->setFrameShape(QFrame::Panel);
    wrap_pane_->setFrameShadow(QFrame::Sunken);
    wrap_pane_->setFixedWidth(wrap_pane_->fontMetrics().horizontalAdvance(tr(wrap_indicator_text)) +
                              margin);
    bar->addPermanentWidget(wrap_pane_);
    // The status line has no room for six groups of digits and a button:
    // they get a row of their own.
    code_bar_ = new QToolBar(tr("Code to compare"), this);
    code_bar_->setObjectName(QStringLiteral("code_bar"));
    code_bar_->setMovable(false);
    code_bar_->setFloatable(false);
    code_bar_->toggleViewAction()->setVisible(false);
    code_view_ = new VerificationCodeView(code_bar_);
    code_view_->mark_button()->setToolTip(tr("The code matches the one the other person sees"));
    code_bar_->addWidget(code_view_);
    addToolBar(Qt::BottomToolBarArea, code_bar_);
    code_bar_->hide();
    code_view_->on_mark_verified = [this] {
        if (session_->mark_verified())
            code_view_->set_verified(true);
    };
    // A menu prompt is drawn beside the indicator panes and would be cut
    // at about 35 characters; while one shows, it has the whole bar.
    connect(bar, &QStatusBar::messageChanged, this, [this] { fit_status(); });
}

// A status longer than the room beside the indicator panes (an error with
// what it means and what to do) has the whole bar while the conversation is
// not connected, when the indicators tell nothing; what still does not fit
// ends in "..." and the tip holds it all.
void TalkWindow::fit_status() {
    QStatusBar* bar = statusBar();
    bool whole_bar = !bar->currentMessage().isEmpty();
    if (!whole_bar && !connected_indicator()) {
        // The panes, the gaps between them and the size grip.
        const int gaps = 4 * style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) +
                         style()->pixelMetric(QStyle::PM_SizeGripSize);
        const int beside = bar->contentsRect().width() - connected_pane_->width() -
                           wrap_pane_->width() - std::max(gaps, 24);
        whole_bar = message_pane_->fontMetrics().horizontalAdvance(status_text_) > beside;
    }
    connected_pane_->setHidden(whole_bar);
    wrap_pane_->setHidden(whole_bar);
}

void TalkWindow::apply_colours_and_font() {
    const QFont font = to_qfont(window_font_);
    struct PaneColours {
        QWidget* pane;
        COLORREF text, back;
    };
    for (const PaneColours& p : {PaneColours{myedit_, my_text_color_, my_back_color_},
                                 PaneColours{hisedit_, their_text_color_, their_back_color_}}) {
        QPalette palette = p.pane->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, to_qcolor(p.back));
            palette.setColor(group, QPalette::Text, to_qcolor(p.text));
        }
        p.pane->setPalette(palette);
        p.pane->setFont(font);
    }
}

// The window style dialog on this window's style; on OK the window takes
// the colours, the font and the orientation (and lays its panes out again).
void TalkWindow::choose_window_style() {
    WindowStyleDialog dialog(their_text_color_, their_back_color_, my_text_color_,
                             my_back_color_, window_font_, side_by_side_, this, true);
    dialog.setWindowModality(Qt::WindowModal); // the other conversations go on
    if (dialog.exec() != QDialog::Accepted)
        return;
    their_text_color_ = dialog.their_text_color();
    their_back_color_ = dialog.their_back_color();
    my_text_color_ = dialog.my_text_color();
    my_back_color_ = dialog.my_back_color();
    window_font_ = dialog.font();
    apply_colours_and_font();
    set_side_by_side(dialog.side_by_side());
}

void TalkWindow::lay_out_panes() {
    if (!layout_ready_ || isMinimized())
        return;
    const int cx = panes_->width();
    const int h = panes_->height();
    if (side_by_side_) {
        hisedit_->setGeometry(cx / 2, 0, cx - cx / 2, h);
        myedit_->setGeometry(0, 0, cx / 2 - 1, h);
    } else {
        hisedit_->setGeometry(0, h / 2, cx, h - h / 2);
        myedit_->setGeometry(0, 0, cx, h / 2 - 1);
    }
}

// A window opened while others are open goes down and right of the last
// one, so an answered call does not hide the window that was calling; past
// the screen's free area the cascade starts again at its top left corner.
void TalkWindow::cascade_from_last() {
    const TalkWindow* last = nullptr;
    for (const TalkWindow* window : talk_windows)
        if (window != this && (window->isVisible() || !window->revealed()) &&
            !window->isMinimized())
            last = window;
    if (!last)
        return;
    const QRect before = last->geometry();
    // The frame's share above and left of the window: one title bar is the step.
    const QPoint margins = before.topLeft() - last->frameGeometry().topLeft();
    const int step = std::max(margins.y(), fontMetrics().height() + 8);
    QRect placed(before.topLeft() + QPoint(step, step), size());
    const QScreen* screen = last->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // The frame's share right of and below the window.
    const QPoint far_margins = last->frameGeometry().bottomRight() - before.bottomRight();
    if (!area.isEmpty() && (placed.right() + far_margins.x() > area.right() ||
                            placed.bottom() + far_margins.y() > area.bottom())) {
        QRect wrapped = placed;
        wrapped.moveTopLeft(area.topLeft() + margins);
        // A window about as large as the screen would start again right
        // over the last one's title bar, hiding it all: it stays a step
        // down and right instead, made smaller to fit.
        const QRect last_title(last->frameGeometry().topLeft(),
                               QSize(last->frameGeometry().width(), step));
        if (!wrapped.intersects(last_title)) {
            placed = wrapped;
        } else {
            placed.setRight(std::min(placed.right(), area.right() - far_margins.x()));
            placed.setBottom(std::min(placed.bottom(), area.bottom() - far_margins.y()));
        }
    }
    setGeometry(placed); // the window's own rectangle, as the stored one is
}

void TalkWindow::set_side_by_side(bool side_by_side) {
    side_by_side_ = side_by_side;
    lay_out_panes();
    remember_rectangle();
}

void TalkWindow::remember_rectangle() {
    if (!layout_ready_ || isMinimized() || closing_)
        return;
    // The window's own rectangle without the desktop's frame: it is what a
    // new window is opened with, so a window opens where the last one was.
    // Where the compositor alone places windows (Wayland) the program never
    // learns where they are: the size is kept, the stored place left alone.
    QRect g = geometry();
    if (!window_places_are_known())
        g.moveTopLeft(QPoint(settings.talk_window_rect.left, settings.talk_window_rect.top));
    const WindowRect rect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    if (rect != settings.talk_window_rect)
        write_window_rect(rect);
}

bool TalkWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panes_ && event->type() == QEvent::Resize)
        lay_out_panes();
    if (watched == statusBar() && event->type() == QEvent::Resize)
        fit_status();
    return QMainWindow::eventFilter(watched, event);
}

void TalkWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    remember_rectangle();
}

void TalkWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    remember_rectangle();
}

void TalkWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Coming to the front puts the keyboard in myedit, unless minimised.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isMinimized() && myedit_)
        myedit_->setFocus(Qt::ActiveWindowFocusReason);
    if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
        // Restored: catch up on what was skipped while minimised.
        lay_out_panes();
        remember_rectangle();
    }
}

void TalkWindow::closeEvent(QCloseEvent* event) {
    event->ignore(); // closing goes through close_window, which frees the window
    close_by_user();
}

bool TalkWindow::has_unsaved_text() const {
    return unsaved_ && myedit_ && hisedit_ && !(myedit_->is_empty() && hisedit_->is_empty());
}

bool TalkWindow::connected() const { return session_->connected(); }

bool TalkWindow::close_by_user() {
    if (closing_)
        return true;
    if (has_unsaved_text()) {
        const int answer = message_box(tr("Save conversation?"), windowTitle(),
                                       MB_SAVEDISCARDCANCEL | MB_ICONQUESTION, this);
        if (closing_)
            return true; // the program closed it meanwhile
        if (answer == IDCANCEL || (answer != IDNO && answer != IDYES))
            return false;
        if (answer == IDYES && !save_conversation())
            return false; // not saved: the text stays
    }
    close_window();
    return true;
}

void TalkWindow::close_window() {
    if (closing_)
        return;
    closing_ = true;
    std::erase(talk_windows, this);
    session_->close_window();
    hide();
    deleteLater();
}

QObject* TalkWindow::box_owner() {
    reveal(); // a box over a window the user has not seen yet would make no sense
    return this;
}

void TalkWindow::post_close() {
    QMetaObject::invokeMethod(this, [this] { close_window(); }, Qt::QueuedConnection);
}

void TalkWindow::run_command(unsigned command) {
    switch (command) {
    case ID_TRY_AGAIN: session_->Start_Talk(); break;
    case ID_CLOSE_CONNECTION: session_->close_connection(); break;
    case ID_ADD_TO_HOTLIST: {
        const QString problem = add_to_hotlist_now();
        if (!problem.isEmpty())
            message_box(problem, app_title, MB_OK | MB_ICONWARNING, this);
        break;
    }
    case ID_EXIT:
        if (close_by_user())
            return;
        break;
    case ID_COPY: copy_selection(); break;
    case ID_PASTE: myedit_->paste_clipboard(); break;
    case ID_WINDOW_STYLE: choose_window_style(); break;
    case ID_AUTOWRAP: set_wrap_size(); break;
    case ID_HELP_INDEX:
    case ID_HELP_USING: help().show_help(command); break;
    case ID_SAVE_CONVERSATION: save_conversation(); break;
    case ID_ABOUT:
        if (show_about_box)
            show_about_box(this);
        break;
    default: break;
    }
    if (!closing_)
        update_commands();
}

bool TalkWindow::focused_pane_selects() const {
    const QWidget* focus = focusWidget();
    return (focus == myedit_ && myedit_->has_selection()) ||
           (focus == hisedit_ && hisedit_->has_selection());
}

void TalkWindow::copy_selection() {
    const QWidget* focus = focusWidget();
    if (focus == myedit_)
        myedit_->copy();
    else if (focus == hisedit_)
        hisedit_->copy();
}

void TalkWindow::update_commands() {
    if (closing_ || !myedit_)
        return;
    auto enable = [this](unsigned command, bool on) {
        if (QAction* action = command_action(command))
            action->setEnabled(on);
    };
    enable(ID_TRY_AGAIN, session_->can_retry());
    enable(ID_CLOSE_CONNECTION, session_->connected() || session_->inviting());
    enable(ID_COPY, focused_pane_selects());
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    enable(ID_PASTE, session_->connected() && focusWidget() == myedit_ && clip && clip->hasText());
}

bool TalkWindow::save_conversation() {
    QString host = call_.host;
    if (host.isEmpty())
        host = QString::fromStdString(dotted(call_.remote_address));
    Transcript transcript(call_.local_user, call_.remote_user + u'@' + host, started_);
    transcript.set_privacy(privacy_heading_);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const std::optional<QString> path = user_interface().ask_save_path(
        tr("Save conversation"), QDir(folder).filePath(transcript.suggested_file_name()), this);
    if (!path || closing_)
        return false;
    hisedit_->flush_received(); // what came is saved too, not only what is shown yet
    QString error;
    if (!transcript.save(*path, myedit_->toPlainText(), hisedit_->toPlainText(), error)) {
        message_box(tr("Zandrik couldn't save the conversation to %1: %2").arg(*path, error),
                    app_title, MB_OK | MB_ICONWARNING, this);
        return false;
    }
    unsaved_ = false;
    return true;
}

void TalkWindow::set_wrap_size() {
    WrapSizeDialog dialog(remote_wrap_col_, this);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return;
    set_remote_wrap_col(dialog.columns());
}

void TalkWindow::show_wrap_col() {
    wrap_pane_->setText(remote_wrap_col_ == 0
                            ? tr("Remote Auto-Wrap: OFF")
                            : tr("Remote Auto-Wrap: %1 cols").arg(remote_wrap_col_));
}

QString TalkWindow::wrap_pane_text() const { return wrap_pane_->text(); }

bool TalkWindow::connected_indicator() const {
    return connected_pane_->text() == tr(connected_text);
}

QString TalkWindow::message_pane_text() const {
    const QString prompt = statusBar()->currentMessage();
    return prompt.isEmpty() ? message_pane_->text() : prompt;
}

QString TalkWindow::message_pane_tip() const { return message_pane_->toolTip(); }

QString TalkWindow::add_to_hotlist_now() {
    // The session names the party user@host from the first attempt on.
    QString address = session_->remote_party();
    if (!address.contains(u'@'))
        address += u'@' + session_->remote_host();
    return zk::add_to_hotlist(address, remote_tty_, session_->resolving());
}

// TalkView

void TalkWindow::show_status(const QString& text) {
    status_text_ = text;
    message_pane_->setText(text);
    update_message_tip();
    fit_status();
}

void TalkWindow::update_message_tip() {
    // At the usual window width the indicator panes leave room for about
    // 35 characters, so a longer status is cut; its tip keeps it readable.
    QString tip = status_text_;
    if (!privacy_text_.isEmpty() && privacy_text_ != status_text_)
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + privacy_text_;
    if (!peer_address_.isEmpty())
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) +
               tr("Connection with %1").arg(peer_address_);
    message_pane_->setToolTip(tip.isEmpty() ? QString()
                                            : Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal));
}

void TalkWindow::show_privacy(const PinDecision& decision, const QString& code,
                              bool offer_here) {
    const PrivacyStatus status = privacy_status(decision, session_->remote_party(), code,
                                                offer_here);
    privacy_text_ = status.text;
    privacy_heading_ = status.heading;
    const bool with_code = decision.action == PinAction::Run && !code.isEmpty();
    if (with_code) {
        code_view_->set_code(code);
        code_view_->set_verified(decision.standing == KeyStanding::Verified);
    }
    code_bar_->setVisible(with_code);
    // A clear conversation with a peer that cannot encrypt keeps "Connected!!"
    // in the line (the tip and the accessible name carry the quiet note).
    if (decision.action == PinAction::ClearQuiet)
        update_message_tip();
    else if (with_code && decision.standing == KeyStanding::New)
        show_status(tr("Encrypted (new key)"));
    else
        show_status(status.text);
    // Set after the line's text: it says the code, digit by digit.
    message_pane_->setAccessibleName(status.accessible_name);
}

bool TalkWindow::code_shown() const { return !code_bar_->isHidden(); }

void TalkWindow::ask_key_change(const PinnedParty& old_pin, const QByteArray& new_fingerprint) {
    KeyChange change;
    change.party = session_->remote_party();
    change.old_fingerprint = old_pin.fingerprint;
    change.new_fingerprint = new_fingerprint;
    change.old_first_seen = old_pin.first_seen;
    change.was_verified = old_pin.verified;
    auto* box = new KeyChangeDialog(change, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QDialog::finished, this, [this, box] {
        if (box->choice() == KeyChangeDialog::Choice::TrustNewKey)
            session_->trust_new_key();
        else
            session_->close_connection();
    });
    box->open();
}

void TalkWindow::set_peer_address(const QString& address) {
    peer_address_ = address;
    update_message_tip();
}

void TalkWindow::set_title(const QString& title) {
    // The names in it may come from the network: escapes for what would
    // reorder or break it, and a doubled "[*]", which Qt would otherwise
    // take for the modified mark and drop.
    setWindowTitle(printable_text(title).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
}

void TalkWindow::set_wrap_pane(const QString& text) { wrap_pane_->setText(text); }

void TalkWindow::set_remote_wrap_col(int columns) {
    remote_wrap_col_ = std::max(columns, 0);
    myedit_->set_wrap_col(remote_wrap_col_);
    show_wrap_col();
}

void TalkWindow::set_connected(bool connected) {
    connected_pane_->setText(connected ? tr(connected_text) : QString());
    if (!connected)
        code_bar_->hide();
    fit_status();
    myedit_->setReadOnly(!connected);
    reveal();
    if (connected) {
        if (!ever_connected_) {
            ever_connected_ = true;
            started_ = calendar_time();
        } else if (!myedit_->is_empty() || !hisedit_->is_empty()) {
            // "Try again" reached the party: the new call goes below the old one.
            const QTime now = QDateTime::fromSecsSinceEpoch(calendar_time()).time();
            add_notice_line(ReceivedLines::Kind::Separator,
                            tr("── New call, %1 ──").arg(QLocale().toString(now, QLocale::ShortFormat)));
        }
        myedit_->tracker().start_line();
        if (isMinimized())
            showNormal();
    } else {
        hisedit_->finish_received();
    }
    update_commands();
}

void TalkWindow::add_notice_line(ReceivedLines::Kind kind, const QString& text) {
    const bool unsaved = unsaved_;
    myedit_->add_notice_line(kind, text);
    hisedit_->add_notice_line(kind, text);
    unsaved_ = unsaved;
}

void TalkWindow::set_peer_edit_chars(std::uint8_t erase, std::uint8_t kill,
                                     std::uint8_t word_erase) {
    hisedit_->decoder().reset();
    hisedit_->decoder().set_edit_chars(erase, kill, word_erase);
}

void TalkWindow::show_received(const char* bytes, int length) {
    hisedit_->show_received(bytes, length);
}

bool TalkWindow::takes_text() const { return hisedit_->takes_text(); }

void TalkWindow::commands_changed() { update_commands(); }

void TalkWindow::add_to_hotlist() { add_to_hotlist_now(); }

} // namespace zk
