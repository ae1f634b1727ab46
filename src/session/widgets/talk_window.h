// TalkWindow: the window of one conversation.
//
// A menu bar, the two panes (myedit for what is typed here, on top or on
// the left; hisedit for what the other party types) and a status line with
// the message pane, the "CONNECTED" pane and the auto-wrap pane. The
// session behind it runs the protocol and reports through TalkView; the
// window turns menu commands and keys into calls on the session.
//
// Every live window is listed in talk_windows, in the order they opened.
// A window leaves the list when it closes, so the program's shutdown can
// close the first one until none is left.
#pragma once

#include "config/log_font.h"
#include "platform/desktop.h"
#include "platform/message_target.h"
#include "platform/process_value.h"
#include "protocol/talk_call.h"
#include "session/talk_session.h"
#include "session/talk_view.h"
#include "session/widgets/received_pane.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace zk {

class ElidedLabel;

class TalkEdit;
class VerificationCodeView;
class TalkWindow;

// Every open talk window, in creation order.
inline ProcessValue<std::vector<TalkWindow*>> talk_windows_state;
inline std::vector<TalkWindow*>& talk_windows = talk_windows_state.value;
// Opens the about box over a window; the program sets it (the box belongs
// to the application shell), until then the command does nothing.
inline ProcessValue<std::function<void(QWidget* owner)>> show_about_box_state;
inline std::function<void(QWidget* owner)>& show_about_box = show_about_box_state.value;

class TalkWindow : public QMainWindow, public TalkView, public MessageTarget {
    Q_OBJECT
public:
    // Commands of the menu and the accelerators.
    static constexpr unsigned ID_TRY_AGAIN = 40008;
    static constexpr unsigned ID_CLOSE_CONNECTION = 103;
    static constexpr unsigned ID_ADD_TO_HOTLIST = 40001;
    static constexpr unsigned ID_EXIT = 108;
    static constexpr unsigned ID_COPY = 131;
    static constexpr unsigned ID_PASTE = 132;
    static constexpr unsigned ID_WINDOW_STYLE = 120;
    static constexpr unsigned ID_AUTOWRAP = 170;
    static constexpr unsigned ID_HELP_INDEX = 57666;
    static constexpr unsigned ID_HELP_USING = 57668;
    static constexpr unsigned ID_ABOUT = 2004;
    static constexpr unsigned ID_SAVE_CONVERSATION = 40103;
    // Child ids of the panes (their object names).
    static constexpr int hisedit_id = 201;
    static constexpr int myedit_id = 202;

    // A new window appears once its call has rung the party (or needs the
    // user), and at the latest this long after it was opened.
    static constexpr unsigned REVEAL_TIMER = 1;
    static constexpr unsigned REVEAL_MS = 100;

    // Opens the window for a call and starts the talk at once.
    explicit TalkWindow(const TalkCall& call);
    ~TalkWindow() override;

    // Shows the window, once: mapping it and its first paint keep the GUI
    // thread busy for milliseconds, so it waits for the set-up's requests.
    void reveal();
    bool revealed() const { return revealed_; }
    // Ends the session and closes the window (the object goes shortly after).
    void close_window();
    // The user closes the window: with text not saved since it came, asks
    // "Save conversation?" first. False when the window stays open.
    bool close_by_user();
    // Either pane holds text that came or was typed since the last save.
    bool has_unsaved_text() const;
    // The conversation runs.
    bool connected() const;
    // Asks where, then writes both panes there ("Save conversation...");
    // true when they were saved.
    bool save_conversation();
    // A line of the window's own in both panes, below their text (a new
    // call's separator, a warning); it is neither sent nor new text to save.
    void add_notice_line(ReceivedLines::Kind kind, const QString& text);
    // Runs one menu command (whether or not it is enabled).
    void run_command(unsigned command);
    // The menu item or accelerator of a command; nullptr when the menu has none.
    QAction* command_action(unsigned command) const;
    // Brings the commands' enabled state up to date.
    void update_commands();

    // The panes are laid out side by side (true) or one above the other.
    void set_side_by_side(bool side_by_side);
    bool side_by_side() const { return side_by_side_; }
    int remote_wrap_col() const { return remote_wrap_col_; }
    // This window's own style: the pane colours and the font of both panes.
    COLORREF their_text_color() const { return their_text_color_; }
    COLORREF their_back_color() const { return their_back_color_; }
    COLORREF my_text_color() const { return my_text_color_; }
    COLORREF my_back_color() const { return my_back_color_; }
    const LogFont& window_font() const { return window_font_; }

    // The call the window was opened with.
    const TalkCall& call() const { return call_; }
    TalkEdit* myedit() const { return myedit_; }
    ReceivedPane* hisedit() const { return hisedit_; }
    const QString& status_text() const { return status_text_; }
    TalkSession& session() { return *session_; }
    QString wrap_pane_text() const;
    bool connected_indicator() const;
    // The message pane as the user sees it (a menu prompt while one shows).
    QString message_pane_text() const;
    // The tip of the message pane (the whole status, as plain text, and the
    // connection's address while there is one).
    QString message_pane_tip() const;

    // TalkView
    void show_status(const QString& text) override;
    void set_title(const QString& title) override;
    void set_wrap_pane(const QString& text) override;
    void set_remote_wrap_col(int columns) override;
    void set_connected(bool connected) override;
    void set_peer_address(const QString& address) override;
    void set_peer_edit_chars(std::uint8_t erase, std::uint8_t kill,
                             std::uint8_t word_erase) override;
    void show_received(const char* data, int length) override;
    bool takes_text() const override;
    void commands_changed() override;
    void add_to_hotlist() override;
    void post_close() override;
    QObject* box_owner() override;
    void set_up_waits() override;
    void show_privacy(const PinDecision& decision, const QString& code, bool offer_here) override;
    void ask_key_change(const PinnedParty& old_pin, const QByteArray& new_fingerprint) override;
    // What the status says about the conversation's privacy; empty until known.
    const QString& privacy_text() const { return privacy_text_; }
    // "Mark as verified", shown while an encrypted conversation's key is not.
    // The code to compare, in a row of its own above the status line while
    // the conversation is encrypted.
    VerificationCodeView* code_view() const { return code_view_; }
    bool code_shown() const;

    // MessageTarget
    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override;
    void handle_timer(unsigned timer_id) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_menus();
    void build_status_bar();
    QAction* add_command(QMenu* menu, const QString& text, unsigned command,
                         const QString& prompt, const QList<QKeySequence>& keys = {});
    // Places the panes by the layout rule in the central area.
    void lay_out_panes();
    // Moves a new window off the last open one.
    void cascade_from_last();
    // Gives a status too long to stand beside the indicator panes the bar.
    void fit_status();
    // Stores the window's rectangle as where the next talk window opens.
    void remember_rectangle();
    void apply_colours_and_font();
    void choose_window_style();
    void show_wrap_col();
    // The message pane's tip from the status and the connection's address.
    void update_message_tip();
    void copy_selection();
    void set_wrap_size();
    // Adds the remote party to the hotlist; the reason when it was refused.
    QString add_to_hotlist_now();
    // Whether the focused pane has a selection for Copy.
    bool focused_pane_selects() const;

    TalkCall call_;
    QString remote_tty_;
    QString status_text_;
    QString peer_address_;
    QString privacy_text_;
    QString privacy_heading_;
    int remote_wrap_col_ = 0;
    bool side_by_side_ = false;
    COLORREF their_text_color_ = 0;
    COLORREF their_back_color_ = 0;
    COLORREF my_text_color_ = 0;
    COLORREF my_back_color_ = 0;
    LogFont window_font_;
    bool layout_ready_ = false;
    bool revealed_ = false;
    // When the conversation started: the first connection, until then the opening.
    std::time_t started_ = 0;
    bool ever_connected_ = false;
    bool closing_ = false;
    bool unsaved_ = false; // text came or was typed since the last save
    QWidget* panes_ = nullptr; // the central area the panes share
    TalkEdit* myedit_ = nullptr;
    ReceivedPane* hisedit_ = nullptr;
    ElidedLabel* message_pane_ = nullptr;
    QLabel* connected_pane_ = nullptr;
    QLabel* wrap_pane_ = nullptr;
    QToolBar* code_bar_ = nullptr;
    VerificationCodeView* code_view_ = nullptr;
    std::map<unsigned, QAction*> actions_;
    // Last, so it goes first: it never calls the window on its way out.
    std::unique_ptr<TalkSession> session_;
};

} // namespace zk
