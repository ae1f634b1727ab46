// RingPopup: what a Ring's dialog link points at. The engine only needs to
// know that a pop-up exists; the answer dialogs derive their ring pop-up
// from this and cast back when the presenter acts on it.
#pragma once

namespace zk {

class RingPopup {
public:
    RingPopup() = default;
    RingPopup(const RingPopup&) = delete;
    RingPopup& operator=(const RingPopup&) = delete;

protected:
    // Never deleted through this base: the pop-up's own class owns its life.
    ~RingPopup() = default;
};

} // namespace zk
