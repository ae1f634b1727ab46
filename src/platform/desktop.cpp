// The desktop slot. Engine code and tests that install nothing see a fixed
// 640 x 480 desktop, so they never need a display.
#include "desktop.h"

#include "service_slot.h"

namespace zk {

namespace {

FixedDesktop fixed_desktop;
ServiceSlot<Desktop> desktop_slot;

} // namespace

// The installed desktop, or the fixed one.
Desktop& desktop() { return desktop_slot.get(fixed_desktop); }

// Installs a desktop (nullptr: back to the fixed one) and returns the previous one.
Desktop* install_desktop(Desktop* desktop) { return desktop_slot.install(desktop); }

} // namespace zk
