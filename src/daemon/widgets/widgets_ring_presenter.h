// WidgetsRingPresenter: the daemon's rings shown with the answer dialogs,
// a RingDialog pop-up per ring and one AnswerDialog answer list, both of
// which answer through the RingAnswerer.
//
// It keeps the answer list's pointer (the list counts as open while it is
// set) and the modeless pop-ups it made, so none outlives it. Modal pop-ups
// live on the stack of their own run and are never destroyed inside it.
#pragma once

#include "daemon/ring_presenter.h"

#include <QPointer>
#include <QRect>
#include <functional>
#include <vector>

class QWidget;

namespace zk {

class AnswerDialog;
class RingDialog;

class WidgetsRingPresenter : public RingPresenter {
public:
    // Answers go to answerer; owner (the icon window) parents the answer list.
    WidgetsRingPresenter(RingAnswerer& answerer, QWidget* owner);
    ~WidgetsRingPresenter() override;
    WidgetsRingPresenter(const WidgetsRingPresenter&) = delete;
    WidgetsRingPresenter& operator=(const WidgetsRingPresenter&) = delete;

    void show_popup(Ring& ring) override;
    int run_modal_popup(Ring& ring) override;
    void focus_popup(Ring& ring) override;
    void raise_popup(Ring& ring) override;
    void close_popup(Ring& ring) override;
    void bring_to_front() override;

    void show_answer_list() override;
    bool answer_list_open() const override;
    void answer_list_add(Ring& ring) override;
    void answer_list_remove(Ring& ring) override;
    void destroy_answer_list() override;

    // What new pop-ups keep clear of besides the icon window and each
    // other (the program's conversations, as frames of their panes).
    void set_keep_clear(std::function<std::vector<QRect>()> areas) { keep_clear_ = std::move(areas); }

    // The open answer list, or nullptr.
    AnswerDialog* answer_list() const { return answer_list_; }
    // The pop-up of a ring, or nullptr.
    static RingDialog* popup_of(const Ring& ring);

private:
    // Places a new pop-up off the icon window, the other pop-ups and the
    // areas to keep clear.
    void place(RingDialog& popup) const;

    RingAnswerer& answerer_;
    QPointer<QWidget> owner_;
    AnswerDialog* answer_list_ = nullptr;
    std::vector<QPointer<RingDialog>> popups_; // the modeless ones made here
    std::vector<RingDialog*> modal_popups_;    // the modal runs under way, innermost last
    std::function<std::vector<QRect>()> keep_clear_;
};

} // namespace zk
