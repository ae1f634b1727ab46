// AnswerDialog: the answer list, "You have talk requests from:", one line
// per ringing call in arrival order, with Talk, Refuse and Ignore for the
// selected line, Close and Help.
//
// A line's item data is its Ring, the only link from the line to the call.
// Answering hands the call to the RingAnswerer, which removes its line
// again (remove_ring); the list closes itself when its last line goes, and
// Close closes it with calls still ringing. Escape only hides it: it keeps
// receiving lines and "&Answer" shows it again. Closing emits closing()
// first, so whoever refers to the list lets go before it is destroyed.
// Caller texts come from the network and are shown as plain text. It opens
// at its template's size and can be made larger: the list grows with it, so
// hundreds of calls can be looked through.
// Controls carry their template ids as object names.
#pragma once

#include "daemon/ring.h"

#include <QDialog>
#include <QRect>
#include <utility>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace zk {

class RingAnswerer;

class AnswerDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int list_id = 201;
    static constexpr int talk_id = 101;
    static constexpr int refuse_id = 102;
    static constexpr int ignore_id = 103;
    static constexpr int close_id = 105;
    static constexpr int help_id = 1004;

    // An answer list holding the answerer's ringing calls, the first selected.
    AnswerDialog(RingAnswerer& answerer, QWidget* parent);
    ~AnswerDialog() override;

    // Appends ring's line; selects the first line when none is selected.
    void add_ring(Ring& ring);
    // Deletes ring's lines; closes the list when it is left empty.
    void remove_ring(Ring& ring);
    // Shows the list (again) and brings it forward.
    void bring_forward();
    // Closes the list: closing() first, then it is destroyed (once its own
    // command handler, if one runs, has returned).
    void close_list();

    QListWidget* list() const { return list_; }
    // The Ring of a line.
    Ring* ring_at(int row) const;

Q_SIGNALS:
    void closing();

public Q_SLOTS:
    void reject() override;

protected:
    // The list takes what the window gains; the buttons keep their places
    // beside and below it.
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the controls by the template.
    void lay_out();
    // Makes one of the buttons; its clicks run its command.
    QPushButton* add_button(int id, const QString& text);
    // Runs a button's command (the list may close during it).
    void run_command(int id);
    // Appends one line for ring.
    void append_line(Ring& ring);
    // Finishes the selected line's call; nothing without a selection.
    void answer(RingOutcome outcome);
    // Opens the help page on answering calls.
    void show_help();

    RingAnswerer& answerer_;
    QListWidget* list_ = nullptr;
    // The places at the template's size, from which a larger window is laid out.
    QSize base_size_;
    QRect list_base_;
    QLabel* heading_ = nullptr;
    QRect heading_base_;
    std::vector<std::pair<QPushButton*, QRect>> answer_base_; // under the list
    std::vector<std::pair<QPushButton*, QRect>> column_base_; // at its right
    int answering_ = 0; // depth of the list's own command handlers
    bool closed_ = false;
};

} // namespace zk
