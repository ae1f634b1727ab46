// The sound slot. Unless something else is installed, sounds go through
// libcanberra (its sound context is opened only when something sounds).
#include "sound.h"

#include "canberra_sound.h"
#include "service_slot.h"

namespace zk {

namespace {

CanberraSound canberra_sound;
ServiceSlot<Sound> sound_slot;

} // namespace

// The installed sound service, or the libcanberra one.
Sound& sound() { return sound_slot.get(canberra_sound); }

// Installs a sound service (nullptr: back to libcanberra) and returns the previous one.
Sound* install_sound(Sound* sound) { return sound_slot.install(sound); }

} // namespace zk
