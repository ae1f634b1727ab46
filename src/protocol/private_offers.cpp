// The process-wide list of own windows that offer privacy.
#include "private_offers.h"

#include "platform/process_value.h"
#include "talk_codes.h"

namespace zk {
namespace {

ProcessValue<PrivateOffers> private_offers_state;

} // namespace

bool offers_privacy(const CtlReply& reply) {
    // decode has already put id_num in host order, so it compares directly with the mark; a
    // successful IDENTIFY answer with id 0 gives false.
    return reply.type == IDENTIFY && reply.answer == SUCCESS &&
           reply.id_num == PRIVACY_OFFER_MARK;
}

void PrivateOffers::add(const sockaddr_in& listening) { listed_.insert(key_of(listening)); }

// The set keeps no count: after two adds of one address and port, a single remove unlists it.
void PrivateOffers::remove(const sockaddr_in& listening) { listed_.erase(key_of(listening)); }

bool PrivateOffers::contains(const sockaddr_in& address) const {
    return listed_.contains(key_of(address));
}

PrivateOffers& private_offers() { return private_offers_state.value; }

} // namespace zk
