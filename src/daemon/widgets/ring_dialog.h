// RingDialog: the pop-up that rings for one call, "Brrrrinng!!!", naming
// the caller and offering Talk, Refuse and Ignore.
//
// Modeless, a button finishes the ring through the RingAnswerer (which
// closes the pop-up); OK and Escape only hide it, and the call keeps
// ringing. Modal (run_modal), the buttons end the run with the ring's
// outcome code and the presenter finishes the ring; Escape counts as
// Ignore, and WM_RING_CLOSE, posted when the ring went away meanwhile, ends
// the run with Withdrawn. Either form stays on top of other windows and has
// no close button, and either shows without taking the keyboard: the user
// may be typing in a conversation, and a key landing on Talk or Refuse
// would answer the call. The keys go to the pop-up once the user moves
// there (a click, the window switcher, the notification); Talk is then the
// default button. The caller text comes from the network and is shown as
// plain text. Controls carry their template ids as object names.
#pragma once

#include "daemon/ring.h"
#include "daemon/widgets/ring_popup.h"
#include "platform/message_target.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QSize>
#include <vector>

class QEventLoop;
class QLabel;
class QPushButton;

namespace zk {

class DialogUnits;
class RingAnswerer;

class RingDialog : public QDialog, public MessageTarget, public RingPopup {
    Q_OBJECT
public:
    static constexpr int caller_id = 501;
    static constexpr int talk_id = 101;
    static constexpr int refuse_id = 102;
    static constexpr int ignore_id = 103;

    // A pop-up for ring that shows caller_text and answers through answerer.
    RingDialog(Ring* ring, const QString& caller_text, RingAnswerer& answerer);
    ~RingDialog() override;

    // Runs the pop-up modally and returns the code it ended with (a
    // RingOutcome code; Ignored when it went without an answer).
    int run_modal();
    // The user moves to the pop-up: shown again if hidden, with the keyboard.
    void bring_forward();
    // Shows the pop-up again if hidden, on top, leaving the keyboard where it is.
    void show_on_top();
    // The user has come to the pop-up, so keys typed there are its own.
    bool engaged() const { return engaged_; }
    // Lets go of the ring, which has gone or is going.
    void clear_ring() { ring_ = nullptr; }
    // Destroys the pop-up now, or once its own command handler has returned.
    void dispose();

    bool modal() const { return modal_; }
    Ring* ring() const { return ring_; }

    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override;

protected:
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
    void accept() override;
    void reject() override;
    void done(int code) override;

private:
    // Places the controls by the template, widened for a long caller text.
    void lay_out();
    // Talk, Refuse and Ignore, made one size (size: that size).
    std::vector<QPushButton*> make_buttons(const DialogUnits& units, QSize& size);
    // The caller's line, which decides the pop-up's width; returns the width.
    int add_caller(const DialogUnits& units, int buttons_width);
    // The bell and the fixed texts, across the pop-up's width.
    void add_texts(const DialogUnits& units, int dialog_width);
    // Acts on a button: ends the modal run or finishes the ring.
    void answer(RingOutcome outcome);

    QString caller_text_;
    Ring* ring_;
    RingAnswerer& answerer_;
    bool modal_ = false;
    int code_ = static_cast<int>(RingOutcome::Ignored);
    int answering_ = 0; // depth of the pop-up's own command handlers
    bool disposed_ = false;
    QEventLoop* run_loop_ = nullptr; // the modal run's own loop, while it runs
    // A window system that activates every new window (Wayland compositors,
    // some window managers) gives the pop-up the keyboard unasked: until the
    // user comes to it, keys go on to the window they were typing in.
    bool engaged_ = false;
    QPointer<QWidget> typing_in_;    // the window active when the pop-up showed
    QDeadlineTimer unasked_window_; // activation before this came unasked
};

} // namespace zk
