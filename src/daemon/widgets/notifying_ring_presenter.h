// NotifyingRingPresenter: rings shown by another presenter (the pop-ups)
// and, besides, as desktop notifications naming the caller, with the
// pop-up's three answers as actions.
//
// A ring's notification goes when its pop-up goes, whichever way the ring
// ended (an answer, its time-out, the caller's DELETE, shutdown). A ring
// shown without a pop-up (none was made) gets no notification either.
#pragma once

#include "daemon/forwarding_ring_presenter.h"

#include <QObject>
#include <QString>
#include <unordered_map>

namespace zk {

class DesktopNotifications;

class NotifyingRingPresenter : public QObject, public ForwardingRingPresenter {
    Q_OBJECT
public:
    NotifyingRingPresenter(RingPresenter& popups, RingAnswerer& answerer,
                           DesktopNotifications& notifications);
    ~NotifyingRingPresenter() override;

    // The notification's texts for a ring.
    static QString summary_text();
    static QString body_text(const Ring& ring);

    // The pop-ups' calls that a notification goes with; the rest go to the
    // pop-ups alone.
    void show_popup(Ring& ring) override;
    int run_modal_popup(Ring& ring) override;
    void close_popup(Ring& ring) override;

private:
    void notify(Ring& ring);
    void withdraw(Ring* ring);
    // An action of a ring's notification: what the pop-up's button does.
    void act(quint64 handle, const QString& key);

    RingAnswerer& answerer_;
    DesktopNotifications& notifications_;
    std::unordered_map<Ring*, quint64> shown_; // ring -> notification handle
};

} // namespace zk
