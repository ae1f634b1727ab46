// FakeAnswerer: stands in for the daemon where ring pop-ups are tested. It
// owns the rings, records every finish_ring, and ends a ring the way the
// daemon does: the pop-up is closed, the answer list loses its line, and
// the Ring is freed (so a dialog that touched it afterwards would be caught
// by the sanitizers).
#pragma once

#include "daemon/ring_presenter.h"
#include "daemon/tabent.h"

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

namespace zk::test {

class FakeAnswerer : public RingAnswerer {
public:
    struct Finished {
        QString caller; // the ring's caller text, taken before it went
        RingOutcome outcome;
    };

    RingPresenter* presenter = nullptr;
    std::vector<Finished> finished;

    // A new ringing call from name@host, at the end of the ring list.
    Ring& add_ring(const std::string& name, const QString& host) {
        auto slot = std::make_unique<Slot>();
        slot->entry.request.l_name = name;
        slot->ring.host = host;
        slot->ring.entry = &slot->entry;
        slot->entry.ring = &slot->ring;
        slots_.push_back(std::move(slot));
        return slots_.back()->ring;
    }

    void finish_ring(Ring* ring, RingOutcome outcome) override {
        finished.push_back({ring->caller_text(), outcome});
        end_ring(*ring);
    }

    std::vector<Ring*> ringing() const override {
        std::vector<Ring*> rings;
        for (const auto& slot : slots_)
            rings.push_back(&slot->ring);
        return rings;
    }

    // Ends a ring without an answer (its time-out or the caller's DELETE):
    // nothing is recorded, as for Withdrawn.
    void withdraw(Ring& ring) { end_ring(ring); }

    bool rings(const Ring& ring) const {
        return std::any_of(slots_.begin(), slots_.end(),
                           [&](const auto& slot) { return &slot->ring == &ring; });
    }

private:
    struct Slot {
        Tabent entry;
        Ring ring;
    };

    void end_ring(Ring& ring) {
        ring.entry->ring = nullptr;
        if (presenter) {
            if (ring.dialog)
                presenter->close_popup(ring);
            if (presenter->answer_list_open())
                presenter->answer_list_remove(ring);
        }
        std::erase_if(slots_, [&](const auto& slot) { return &slot->ring == &ring; });
    }

    std::vector<std::unique_ptr<Slot>> slots_;
};

} // namespace zk::test
