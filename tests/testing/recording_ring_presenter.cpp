// The recording presenter: lines for every call, a nested loop for a modal
// pop-up, and an answer list that is only a vector.
#include "recording_ring_presenter.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>

namespace zk {
namespace {

// What a ring's dialog link points at while a recorded pop-up exists: a
// mark that is never dereferenced.
RingPopup* popup_mark() {
    // Notes each request as a line in calls and imitates the pop-ups and the answer list with
    // little state. Each ModalRun is a local of run_modal_popup; modal_runs_ points at it so that
    // close_popup and answer_modal can end it from inside the hook or the nested loop. A button
    // press goes to the answerer, which may come back through close_popup and answer_list_remove.
    static char mark;
    return static_cast<RingPopup*>(static_cast<void*>(&mark));
}

} // namespace

void RecordingRingPresenter::end_run(ModalRun& run, int code) {
    // The first code stands: -1 means still running, and later attempts change nothing. With no
    // loop yet, storing the code is enough, as run_modal_popup then skips the loop.
    if (run.code >= 0)
        return;
    run.code = code;
    if (run.loop)
        QMetaObject::invokeMethod(run.loop, &QEventLoop::quit, Qt::QueuedConnection);
}

void RecordingRingPresenter::show_popup(Ring& ring) {
    calls.push_back(QStringLiteral("show ") + ring.caller_text());
    ring.dialog = popup_mark();
}

int RecordingRingPresenter::run_modal_popup(Ring& ring) {
    calls.push_back(QStringLiteral("modal ") + ring.caller_text());
    ring.dialog = popup_mark();
    ModalRun run{&ring};
    modal_runs_.push_back(&run);
    if (while_modal) {
        const auto hook = while_modal; // the hook may replace itself
        hook(ring);
    }
    if (run.code < 0) {
        QEventLoop loop;
        run.loop = &loop;
        // The loop is the timer's context, so leaving this block destroys both and a late time-out
        // can't reach a finished run.
        QTimer::singleShot(modal_bound_ms, &loop, [this, &run] { end_run(run, timeout_code); });
        loop.exec();
        run.loop = nullptr;
    }
    // The run is a local, so its pointer must be gone before the return.
    modal_runs_.erase(std::find(modal_runs_.begin(), modal_runs_.end(), &run));
    // The ring may already be freed here, so its dialog link must not be touched.
    if (!run.ring)
        return static_cast<int>(RingOutcome::Withdrawn); // the ring went during the run
    ring.dialog = nullptr;
    return run.code;
}

void RecordingRingPresenter::focus_popup(Ring& ring) {
    calls.push_back(QStringLiteral("focus ") + ring.caller_text());
}

void RecordingRingPresenter::raise_popup(Ring& ring) {
    calls.push_back(QStringLiteral("raise ") + ring.caller_text());
}

void RecordingRingPresenter::close_popup(Ring& ring) {
    calls.push_back(QStringLiteral("close ") + ring.caller_text());
    ring.dialog = nullptr;
    for (ModalRun* run : modal_runs_) {
        if (run->ring == &ring) {
            // Cleared even if the run already has a code: run_modal_popup then returns Withdrawn
            // instead of that code.
            run->ring = nullptr;
            end_run(*run, static_cast<int>(RingOutcome::Withdrawn));
        }
    }
}

void RecordingRingPresenter::bring_to_front() { calls.push_back(QStringLiteral("front")); }

void RecordingRingPresenter::show_answer_list() {
    calls.push_back(QStringLiteral("list-show"));
    // A list already open keeps its lines, and with nothing ringing it stays closed.
    if (!list_open_ && answerer_) {
        lines_ = answerer_->ringing();
        list_open_ = !lines_.empty();
    }
}

void RecordingRingPresenter::answer_list_add(Ring& ring) {
    calls.push_back(QStringLiteral("list-add ") + ring.caller_text());
    lines_.push_back(&ring);
}

void RecordingRingPresenter::answer_list_remove(Ring& ring) {
    calls.push_back(QStringLiteral("list-remove ") + ring.caller_text());
    std::erase(lines_, &ring);
    if (lines_.empty()) {
        list_open_ = false;
        calls.push_back(QStringLiteral("list-closed"));
    }
}

void RecordingRingPresenter::destroy_answer_list() {
    if (!list_open_)
        return;
    calls.push_back(QStringLiteral("list-destroy"));
    list_open_ = false;
    lines_.clear();
}

void RecordingRingPresenter::answer_modal(int code) {
    // Newest first, skipping runs that have a code but haven't returned yet, so two calls in a row
    // end the inner run and then the one around it.
    for (auto it = modal_runs_.rbegin(); it != modal_runs_.rend(); ++it) {
        if ((*it)->code < 0) {
            end_run(**it, code);
            return;
        }
    }
}

void RecordingRingPresenter::press(Ring& ring, RingOutcome outcome) {
    // The answerer may free the ring in this call, so it must not be used afterwards.
    if (answerer_)
        answerer_->finish_ring(&ring, outcome);
}

} // namespace zk
