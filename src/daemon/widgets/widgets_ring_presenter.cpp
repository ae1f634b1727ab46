// Rings shown with the answer dialogs.
#include "widgets_ring_presenter.h"

#include "daemon/widgets/answer_dialog.h"
#include "daemon/widgets/ring_dialog.h"
#include "platform/message_target.h"
#include "platform/widgets/screen_placement.h"
#include "platform/window_messages.h"

#include <QApplication>
#include <QObject>
#include <QWidget>
#include <algorithm>

namespace zk {

WidgetsRingPresenter::WidgetsRingPresenter(RingAnswerer& answerer, QWidget* owner)
    : answerer_(answerer), owner_(owner) {}

WidgetsRingPresenter::~WidgetsRingPresenter() {
    destroy_answer_list();
    for (const QPointer<RingDialog>& popup : popups_) {
        if (popup) {
            if (Ring* ring = popup->ring())
                ring->dialog = nullptr;
            popup->clear_ring();
            popup->dispose();
        }
    }
}

RingDialog* WidgetsRingPresenter::popup_of(const Ring& ring) {
    // Every link this presenter sets points at a RingDialog.
    return ring.dialog ? static_cast<RingDialog*>(ring.dialog) : nullptr;
}

void WidgetsRingPresenter::show_popup(Ring& ring) {
    std::erase_if(popups_, [](const QPointer<RingDialog>& popup) { return popup.isNull(); });
    auto* popup = new RingDialog(&ring, ring.caller_text(), answerer_);
    place(*popup);
    ring.dialog = popup;
    popups_.emplace_back(popup);
    popup->show_on_top();
}

void WidgetsRingPresenter::place(RingDialog& popup) const {
    std::vector<QRect> obstacles = keep_clear_ ? keep_clear_() : std::vector<QRect>();
    if (owner_ && owner_->isVisible() && !owner_->isMinimized())
        obstacles.push_back(owner_->frameGeometry());
    for (const QPointer<RingDialog>& other : popups_)
        if (other && other->isVisible())
            obstacles.push_back(other->frameGeometry());
    for (const RingDialog* other : modal_popups_)
        if (other->isVisible())
            obstacles.push_back(other->frameGeometry());
    place_clear_of(popup, obstacles);
}

int WidgetsRingPresenter::run_modal_popup(Ring& ring) {
    RingDialog popup(&ring, ring.caller_text(), answerer_);
    place(popup);
    modal_popups_.push_back(&popup);
    ring.dialog = &popup;
    const int code = popup.run_modal();
    std::erase(modal_popups_, &popup);
    // A ring that went during the run (even after a button ended it, while
    // the loop was still unwinding) is gone: never touch it then.
    if (!popup.ring())
        return static_cast<int>(RingOutcome::Withdrawn);
    ring.dialog = nullptr;
    return code;
}

void WidgetsRingPresenter::focus_popup(Ring& ring) {
    if (RingDialog* popup = popup_of(ring))
        popup->bring_forward();
}

void WidgetsRingPresenter::raise_popup(Ring& ring) {
    if (RingDialog* popup = popup_of(ring))
        popup->show_on_top();
}

void WidgetsRingPresenter::close_popup(Ring& ring) {
    RingDialog* popup = popup_of(ring);
    if (!popup)
        return;
    ring.dialog = nullptr;
    popup->clear_ring();
    if (popup->modal())
        post_message(popup, WM_RING_CLOSE, 0, 0); // its own loop ends it
    else
        popup->dispose();
}

// Raised, not activated: a ring must never take the keys of a conversation.
// Nor is it raised over a window of the program the user is in (a talk
// window, a dialog): the pop-up shows on top by itself, and the icon window
// would stay over the conversation, hiding its text, after the ring.
void WidgetsRingPresenter::bring_to_front() {
    if (!owner_ || !owner_->isVisible() || owner_->isMinimized())
        return;
    const QWidget* active = QApplication::activeWindow();
    if (active && active != owner_)
        return;
    owner_->raise();
}

void WidgetsRingPresenter::show_answer_list() {
    if (!answer_list_) {
        // Nothing rings: there is nothing to answer, and an empty list
        // would never close by itself.
        if (answerer_.ringing().empty())
            return;
        answer_list_ = new AnswerDialog(answerer_, owner_);
        QObject::connect(answer_list_, &AnswerDialog::closing, answer_list_,
                         [this] { answer_list_ = nullptr; });
        // The pop-ups stay on top, centred: the list opens beside them,
        // not hidden behind them.
        QRect popups;
        for (const QPointer<RingDialog>& popup : popups_)
            if (popup && popup->isVisible())
                popups |= popup->frameGeometry();
        move_clear_of(*answer_list_, popups);
    }
    answer_list_->bring_forward();
}

bool WidgetsRingPresenter::answer_list_open() const { return answer_list_ != nullptr; }

void WidgetsRingPresenter::answer_list_add(Ring& ring) {
    if (answer_list_)
        answer_list_->add_ring(ring);
}

void WidgetsRingPresenter::answer_list_remove(Ring& ring) {
    if (answer_list_)
        answer_list_->remove_ring(ring);
}

void WidgetsRingPresenter::destroy_answer_list() {
    if (answer_list_)
        answer_list_->close_list();
}

} // namespace zk
