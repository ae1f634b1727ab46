// PrivateOffers: the listening addresses of this program's own talk windows
// whose invitations offer an encrypted conversation.
//
// A window that offers (encryption on in the settings and its key loaded)
// adds its TCP listening address when it leaves its invitation at the own
// daemon, and removes it when it withdraws the invitation or closes. The
// daemon and the talk windows never see each other, so they meet here: the
// daemon asks, on IDENTIFY, whether the invitation it would hand out for a
// LOOK_UP came from a window listed here, and only then marks its answer.
//
// One set for the whole process, used on the user-interface thread only.
#pragma once

#include "ctl_reply.h"

#include <netinet/in.h>

#include <cstdint>
#include <set>
#include <utility>

namespace zk {

// The id_num of an IDENTIFY answer that offers privacy: the invitation a
// LOOK_UP with the same names would find is one of our own windows', and
// that window takes a TLS ClientHello first. Any other IDENTIFY answer
// carries 0. On the wire (big-endian) its bytes read "ZKTL"; invitation ids
// run 1 to 15999, so it is never mistaken for one.
constexpr std::uint32_t PRIVACY_OFFER_MARK = 0x5A4B544C;

// True when reply is our daemon's IDENTIFY answer carrying the mark.
bool offers_privacy(const CtlReply& reply);

class PrivateOffers {
public:
    // Lists a window's listening address (its talk_addr: address and port,
    // network order; the family is not looked at). Adding it again is harmless.
    void add(const sockaddr_in& listening);
    // Takes it off the list; an address not listed is ignored.
    void remove(const sockaddr_in& listening);
    // True when address (a stored invitation's addr) is listed.
    bool contains(const sockaddr_in& address) const;

private:
    using Key = std::pair<std::uint32_t, std::uint16_t>; // address, port
    static Key key_of(const sockaddr_in& address) {
        return {address.sin_addr.s_addr, address.sin_port};
    }
    std::set<Key> listed_;
};

// The process's one list (emptied by ProcessState::reset_all).
PrivateOffers& private_offers();

} // namespace zk
