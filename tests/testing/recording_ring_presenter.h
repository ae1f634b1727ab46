// RecordingRingPresenter: shows rings nowhere and writes down what it was
// asked to show, for tests and for headless runs of the daemon.
//
// Each call is recorded as a short line ("show kim@orbit", "modal ...",
// "focus ...", "close ...", "front", "list-show", "list-add ...",
// "list-remove ...", "list-closed", "list-destroy"). A modal pop-up runs a
// real nested event loop, as a dialog would, until close_popup ends it
// (code 3), answer_modal gives it a code, or its bound runs out; so events
// keep flowing while it runs. The answer list keeps its lines in order and
// closes itself when its last line goes.
#pragma once

#include "daemon/ring_presenter.h"

#include <QString>
#include <functional>
#include <vector>

class QEventLoop;

namespace zk {

class RecordingRingPresenter : public RingPresenter {
public:
    explicit RecordingRingPresenter(RingAnswerer* answerer = nullptr) : answerer_(answerer) {}
    RecordingRingPresenter(const RecordingRingPresenter&) = delete;
    RecordingRingPresenter& operator=(const RecordingRingPresenter&) = delete;

    // Where the answer list takes its lines from and where answers go.
    void set_answerer(RingAnswerer* answerer) { answerer_ = answerer; }

    void show_popup(Ring& ring) override;
    int run_modal_popup(Ring& ring) override;
    void focus_popup(Ring& ring) override;
    void raise_popup(Ring& ring) override;
    void close_popup(Ring& ring) override;
    void bring_to_front() override;

    void show_answer_list() override;
    bool answer_list_open() const override { return list_open_; }
    void answer_list_add(Ring& ring) override;
    void answer_list_remove(Ring& ring) override;
    void destroy_answer_list() override;

    // Ends the innermost modal run that is still running with code.
    void answer_modal(int code);
    // The user presses a button for ring (in its pop-up or the list).
    void press(Ring& ring, RingOutcome outcome);
    // Modal runs in progress.
    int modal_depth() const { return static_cast<int>(modal_runs_.size()); }
    const std::vector<Ring*>& list_lines() const { return lines_; }

    // Every call, in order.
    std::vector<QString> calls;
    // Called inside each modal run before its loop waits (the ring is
    // linked); it may answer the run at once with answer_modal.
    std::function<void(Ring&)> while_modal;
    // A modal run that nobody ends within this many milliseconds of real
    // time ends with timeout_code (so no test can hang on one).
    int modal_bound_ms = 10000;
    int timeout_code = 2;

private:
    struct ModalRun {
        Ring* ring;
        int code = -1;
        QEventLoop* loop = nullptr;
    };
    // Ends a modal run the way a posted message would: on the next round.
    static void end_run(ModalRun& run, int code);

    RingAnswerer* answerer_;
    std::vector<ModalRun*> modal_runs_;
    std::vector<Ring*> lines_;
    bool list_open_ = false;
};

} // namespace zk
