// ForwardingRingPresenter: a presenter that hands every call on to another
// one. A presenter that adds to another's rings (such as notifications
// beside the pop-ups) derives from it and overrides only what it adds to.
#pragma once

#include "daemon/ring_presenter.h"

namespace zk {

class ForwardingRingPresenter : public RingPresenter {
public:
    explicit ForwardingRingPresenter(RingPresenter& inner) : inner_(inner) {}

    void show_popup(Ring& ring) override { inner_.show_popup(ring); }
    int run_modal_popup(Ring& ring) override { return inner_.run_modal_popup(ring); }
    void focus_popup(Ring& ring) override { inner_.focus_popup(ring); }
    void raise_popup(Ring& ring) override { inner_.raise_popup(ring); }
    void close_popup(Ring& ring) override { inner_.close_popup(ring); }
    void bring_to_front() override { inner_.bring_to_front(); }

    void show_answer_list() override { inner_.show_answer_list(); }
    bool answer_list_open() const override { return inner_.answer_list_open(); }
    void answer_list_add(Ring& ring) override { inner_.answer_list_add(ring); }
    void answer_list_remove(Ring& ring) override { inner_.answer_list_remove(ring); }
    void destroy_answer_list() override { inner_.destroy_answer_list(); }

protected:
    RingPresenter& inner() { return inner_; }

private:
    RingPresenter& inner_;
};

} // namespace zk
