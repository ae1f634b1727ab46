// The request engine: one control request at a time, retransmitted every
// five seconds, its reply checked for sender and type.
#include "session/request_client.h"

#include "platform/log.h"
#include "platform/timers.h"
#include "protocol/daemon_port.h"
#include "protocol/ntalk_ctl_msg.h"
#include "protocol/ntalk_ctl_response.h"
#include "protocol/otalk_ctl_msg.h"
#include "protocol/otalk_ctl_response.h"
#include "protocol/talk_codes.h"
#include "session/session_ids.h"

#include <arpa/inet.h>

#include <cstring>

namespace zk {

using namespace session;

RequestClient::RequestClient(MessageTarget& owner, TalkView& view, SOCKET& ctl_socket)
    : owner_(owner), view_(view), ctl_socket_(ctl_socket) {
    daemon_addr_.sin_family = AF_INET;
}

RequestClient::~RequestClient() {
    abandon();
}

void RequestClient::create_records(int variant) {
    abandon();
    if (variant == VARIANT_OTALK) {
        request_ = std::make_unique<OtalkCtlMsg>();
        response_ = std::make_unique<OtalkCtlResponse>();
    } else {
        request_ = std::make_unique<NtalkCtlMsg>();
        response_ = std::make_unique<NtalkCtlResponse>();
    }
}

void RequestClient::release_records() {
    abandon();
    request_.reset();
    response_.reset();
}

void RequestClient::send_request(std::uint32_t address_net, std::uint8_t type, Completion done) {
    if (pending_done_) {
        log_message(LOG_ALWAYS, "Multiple reqs pending!");
        return;
    }
    if (!request_)
        return;
    pending_done_ = std::move(done);
    request_->type() = type;
    pending_type_ = type;
    daemon_addr_ = make_address(address_net, htons(daemon_port(request_->variant())));
    request_retries_ = 0;
    transmit_request();
    set_timer(&owner_, REQUEST_TIMER, REQUEST_TIMER_MS);
}

void RequestClient::transmit_request() {
    if (!request_)
        return;
    const int type = static_cast<std::int8_t>(request_->type());
    const int sent = ws_sendto(ctl_socket_, request_->raw(), request_->size(), daemon_addr_);
    if (sent == request_->size())
        log_message(LOG_PACKETS, "Sent req type %d to %s", type,
                    dotted(daemon_addr_.sin_addr.s_addr).c_str());
    else if (sent == SOCKET_ERROR)
        log_message(LOG_ALWAYS, "Writing talk daemon (TALK msg %d - error %d)", type,
                    last_socket_error());
    else
        log_message(LOG_ALWAYS, "Writing to talk daemon (bad data size)");
}

void RequestClient::request_timed_out() {
    if (!pending_done_) {
        kill_timer(&owner_, REQUEST_TIMER);
        return;
    }
    const int old_count = request_retries_++;
    if (old_count < MAX_REQUEST_RETRIES) {
        view_.show_status(tr("Resending request..."));
        log_message(LOG_SOCKETS, "Req (%d) timed out, resending...",
                    static_cast<int>(static_cast<std::int8_t>(pending_type_)));
        transmit_request();
        return;
    }
    kill_timer(&owner_, REQUEST_TIMER);
    view_.show_status(tr("Timed out connecting to talk daemon!"));
    Completion done = std::move(pending_done_);
    pending_done_ = nullptr;
    done(-1);
}

void RequestClient::read_reply() {
    if (!request_ || !response_ || ctl_socket_ == INVALID_SOCKET)
        return;
    // Read into a scratch image first: a stranger's datagram must not
    // overwrite the reply record.
    std::uint8_t image[24] = {};
    sockaddr_in from{};
    const int got = receive_head(ctl_socket_, image, sizeof image, &from);
    const int type = static_cast<std::int8_t>(pending_type_);
    if (got == SOCKET_ERROR) {
        const int error = last_socket_error();
        if (error != WSAEWOULDBLOCK && error != WSAECONNREFUSED && error != WSAEHOSTUNREACH &&
            error != WSAEACCES)
            log_message(LOG_ALWAYS, "Error %d reading from talk daemon at %s (type %d)", error,
                        dotted(from.sin_addr.s_addr).c_str(), type);
        return;
    }
    if (from.sin_addr.s_addr != daemon_addr_.sin_addr.s_addr ||
        from.sin_port != daemon_addr_.sin_port) {
        log_message(LOG_DETAILS, "Dropped a datagram from %s:%d (not the daemon asked)",
                    dotted(from.sin_addr.s_addr).c_str(), ntohs(from.sin_port));
        return;
    }
    // A short reply would read as zeros where its bytes end (a LOOK_UP
    // SUCCESS naming address 0.0.0.0).
    if (got < response_->size()) {
        log_message(LOG_DETAILS, "Dropped a reply of %d bytes from %s (a response is %d)", got,
                    dotted(from.sin_addr.s_addr).c_str(), response_->size());
        return;
    }
    // The type byte sits where the response's own variant finds it.
    std::memcpy(response_->raw(), image, sizeof image);
    const CtlReply reply = response_->decode();
    const std::uint8_t reply_type = reply.type;
    // IDENTIFY is ours: other daemons answer it as they like (netkit's
    // old-talk daemon with another type byte), and any answer means "not
    // Zandrik", so any answer from the daemon ends it; the caller looks at
    // the type before believing a SUCCESS.
    if (pending_done_ && reply_type != pending_type_ && pending_type_ != IDENTIFY) {
        log_message(LOG_DETAILS, "Dropped a reply of type %d from %s (waiting for type %d)",
                    static_cast<int>(static_cast<std::int8_t>(reply_type)),
                    dotted(from.sin_addr.s_addr).c_str(), type);
        return;
    }
    if (pending_done_)
        kill_timer(&owner_, REQUEST_TIMER);
    reply_ = reply;
    log_message(LOG_DETAILS, "Got reply (type %d, ans %d) from %s", type,
                static_cast<int>(reply.answer), dotted(from.sin_addr.s_addr).c_str());
    if (!pending_done_)
        return;
    Completion done = std::move(pending_done_);
    pending_done_ = nullptr;
    done(0);
}

int RequestClient::receive_head(SOCKET s, std::uint8_t* image, int size, sockaddr_in* from) {
    const int got = ws_recvfrom(s, image, size, from);
    if (got == SOCKET_ERROR && last_socket_error() == WSAEMSGSIZE) {
        // The head is in and the rest is gone with the datagram.
        log_message(LOG_DETAILS, "Read the first %d bytes of a longer datagram from %s", size,
                    dotted(from->sin_addr.s_addr).c_str());
        return size;
    }
    return got;
}

void RequestClient::abandon() {
    kill_timer(&owner_, REQUEST_TIMER);
    pending_done_ = nullptr;
}

} // namespace zk
