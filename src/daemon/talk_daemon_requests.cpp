// The talk daemon's request dispatch: every request is checked, then
// answered from the invitation table; an ANNOUNCE goes on to the
// announcement handling.
#include "talk_daemon.h"

#include "platform/log.h"
#include "platform/timers.h"
#include "protocol/private_offers.h"
#include "protocol/socket_helpers.h"
#include "protocol/talk_codes.h"
#include "protocol/wire_format.h"

namespace zk {

int TalkDaemon::process_request(const CtlRequest& request, std::unique_ptr<CtlResponse>& response,
                                std::uint32_t arrived_at, std::uint32_t source) {
    log_request(request);
    response->type() = request.type;
    write_be32(response->id_num(), 0);
    if (request.ctl_addr.sin_family != TALK_FAMILY) {
        log_message(LOG_WARNINGS, "Bad control address in request!");
        response->answer() = BADCTLADDR;
        return NO_ANSWER; // nowhere to send an answer
    }
    response->reply_to = make_address(request.ctl_addr.sin_addr.s_addr, request.ctl_addr.sin_port);
    if (source == 0)
        source = response->reply_to.sin_addr.s_addr;
    if (!request.version_ok) {
        log_message(LOG_WARNINGS, "Bad protocol version in request!");
        response->answer() = BADVERSION;
        return ANSWER_NOW;
    }
    if (request.type == ANNOUNCE)
        return handle_announce(request, response, arrived_at, source);
    response->answer() = answer_request(request, *response, source);
    return ANSWER_NOW;
}

void TalkDaemon::log_request(const CtlRequest& request) {
    if (log_wanted(LOG_SOCKETS))
        log_message(LOG_SOCKETS, "Got request type %d from %s",
                    static_cast<int>(static_cast<std::int8_t>(request.type)),
                    dotted(request.ctl_addr.sin_addr.s_addr).c_str());
}

std::uint8_t TalkDaemon::answer_request(const CtlRequest& request, CtlResponse& response,
                                        std::uint32_t source) {
    switch (request.type) {
    case LEAVE_INVITE:
        return leave_invite(request, response, source);
    case LOOK_UP:
        return look_up(request, response);
    case DELETE:
        return table_.delete_by_id(request);
    case IDENTIFY:
        return identify(request, response);
    default:
        return UNKNOWN_REQUEST;
    }
}

std::uint8_t TalkDaemon::leave_invite(const CtlRequest& request, CtlResponse& response,
                                      std::uint32_t source) {
    if (request.addr.sin_family != TALK_FAMILY) {
        log_message(LOG_WARNINGS, "Bad talk address in request!");
        return BADADDR;
    }
    Tabent* entry = table_.find_repeat(request, source);
    if (!entry) {
        if (!room_for_entry(source))
            return FAILED;
        entry = table_.add(table_.make_entry(request, source));
    }
    write_be32(response.id_num(), entry->request.id_num);
    return SUCCESS;
}

std::uint8_t TalkDaemon::look_up(const CtlRequest& request, CtlResponse& response) {
    const Tabent* entry = table_.match_invite(request);
    if (!entry)
        return NOT_HERE;
    write_be32(response.id_num(), entry->request.id_num);
    sockaddr_to_wire(entry->request.addr, response.addr());
    return SUCCESS;
}

std::uint8_t TalkDaemon::identify(const CtlRequest& request, CtlResponse& response) {
    // Only an invitation one of our own windows left from this machine, and
    // listed as offering, earns the mark: a Unix talk on this desktop leaves
    // its invitation here too, and a remote sender could name any address.
    const Tabent* entry = table_.match_invite(request);
    if (entry && own_address != 0 && entry->source == own_address &&
        private_offers().contains(entry->request.addr))
        write_be32(response.id_num(), PRIVACY_OFFER_MARK);
    return SUCCESS;
}

bool TalkDaemon::room_for_entry(std::uint32_t source) {
    if (live_entries() >= MAX_LIVE_ENTRIES) {
        if (full_log_.refused(0, calendar_time()))
            log_message(LOG_WARNINGS, "Invitation table full, refusing request from %s",
                        dotted(source).c_str());
        return false;
    }
    full_log_.let_in(0);
    if (entries_from(source) >= MAX_ENTRIES_PER_SOURCE) {
        if (share_log_.refused(source, calendar_time()))
            log_message(LOG_WARNINGS,
                        "Invitation table share of %s full (%d entries), refusing its new requests",
                        dotted(source).c_str(), static_cast<int>(MAX_ENTRIES_PER_SOURCE));
        return false;
    }
    share_log_.let_in(source);
    return true;
}

// Adds the entries still waiting for a host name, which are not in the table yet. Without them a
// source could exceed its share while its look-ups run.
std::size_t TalkDaemon::entries_from(std::uint32_t source) const {
    std::size_t count = table_.count_from(source);
    for (std::size_t i = 0; i < host_req_.size(); ++i)
        if (host_req_.at(i)->entry->source == source)
            ++count;
    return count;
}
} // namespace zk
