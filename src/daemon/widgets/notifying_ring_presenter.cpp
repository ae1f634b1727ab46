// Ring notifications beside the pop-ups. An action answers the ring
// through the answerer, as the modeless pop-up's buttons do; for a modal
// pop-up the finished ring then ends that pop-up's run as a withdrawn one.
#include "notifying_ring_presenter.h"

#include "config/settings.h"
#include "platform/desktop/desktop_notifications.h"

#include <algorithm>

namespace zk {

// Passes rings on to the wrapped presenter and shows a desktop notification beside each pop-up,
// tied together by shown_, which maps a ring's address to its notification handle. Showing a
// pop-up adds an entry through notify; closing it, or the end of a modal run, removes it through
// withdraw. Signals come back with only a handle, so act and the closed handler search the map by
// value. An action finishes the ring through the answerer, or brings its pop-up forward.
NotifyingRingPresenter::NotifyingRingPresenter(RingPresenter& popups, RingAnswerer& answerer,
                                               DesktopNotifications& notifications)
    : ForwardingRingPresenter(popups), answerer_(answerer), notifications_(notifications) {
    connect(&notifications_, &DesktopNotifications::action_invoked, this,
            &NotifyingRingPresenter::act);
    connect(&notifications_, &DesktopNotifications::closed, this, [this](quint64 handle) {
        std::erase_if(shown_, [handle](const auto& item) { return item.second == handle; });
    });
}

NotifyingRingPresenter::~NotifyingRingPresenter() {
    for (const auto& [ring, handle] : shown_)
        notifications_.withdraw(handle);
}

QString NotifyingRingPresenter::summary_text() {
    return tr("Talk request");
}

QString NotifyingRingPresenter::body_text(const Ring& ring) {
    return tr("%1 wants to talk with you.").arg(ring.caller_text());
}

void NotifyingRingPresenter::show_popup(Ring& ring) {
    inner().show_popup(ring);
    // The link is set by the call above, so it can be tested only afterwards; a null link means no
    // pop-up to accompany.
    if (ring.dialog)
        notify(ring);
}

int NotifyingRingPresenter::run_modal_popup(Ring& ring) {
    // Notified before the run, because the next call returns only when the pop-up has ended.
    notify(ring);
    Ring* key = &ring;
    const int code = inner().run_modal_popup(ring);
    // The ring may be gone now (code 3): only its address is used.
    withdraw(key);
    return code;
}

void NotifyingRingPresenter::close_popup(Ring& ring) {
    withdraw(&ring);
    inner().close_popup(ring);
}

void NotifyingRingPresenter::notify(Ring& ring) {
    // Drops an earlier notification first, so a ring has at most one handle, even when the setting
    // is now off.
    withdraw(&ring);
    if (!settings.desktop_notifications)
        return;
    const quint64 handle = notifications_.show(summary_text(), body_text(ring),
                                               {{QStringLiteral("talk"), tr("Talk")},
                                                {QStringLiteral("refuse"), tr("Refuse")},
                                                {QStringLiteral("ignore"), tr("Ignore")},
                                                {QStringLiteral("default"), tr("Show")}});
    // A zero handle is not recorded, so no later signal can match it to this ring.
    if (handle != 0)
        shown_[&ring] = handle;
}

void NotifyingRingPresenter::withdraw(Ring* ring) {
    const auto it = shown_.find(ring);
    if (it == shown_.end())
        return;
    const quint64 handle = it->second;
    // Erased before the withdrawal, so a closed signal arriving during that call finds no entry;
    // the handle is copied first because erasing invalidates the iterator.
    shown_.erase(it);
    notifications_.withdraw(handle);
}

void NotifyingRingPresenter::act(quint64 handle, const QString& key) {
    const auto it = std::find_if(shown_.begin(), shown_.end(),
                                 [handle](const auto& item) { return item.second == handle; });
    if (it == shown_.end())
        return;
    // Only a ring that is still ringing is answered.
    const std::vector<Ring*> ringing = answerer_.ringing();
    // Copied out of the map because finishing the ring can lead back to withdraw, which erases
    // this entry.
    Ring* ring = it->first;
    if (std::find(ringing.begin(), ringing.end(), ring) == ringing.end())
        return;
    if (key == QLatin1String("talk"))
        answerer_.finish_ring(ring, RingOutcome::Accepted);
    else if (key == QLatin1String("refuse"))
        answerer_.finish_ring(ring, RingOutcome::Refused);
    else if (key == QLatin1String("ignore"))
        answerer_.finish_ring(ring, RingOutcome::Ignored);
    else if (key == QLatin1String("default")) {
        inner().bring_to_front();
        inner().focus_popup(*ring);
    }
}

} // namespace zk
