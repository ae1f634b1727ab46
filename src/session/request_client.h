// RequestClient: a talk window's one outstanding control request.
//
// It sends a request to a talk daemon over the window's control socket,
// retransmits it every 5 s, and gives up after the 17th expiry (85 s after
// the first transmission) by calling the completion with -1. A reply is
// accepted only from the daemon the request went to and only when it
// answers the request's own type, so a late answer to an earlier request
// (a retransmission answered twice) is never taken for this one's. Only
// IDENTIFY takes an answer of any type: daemons other than ours answer it
// in their own ways, and the caller checks the type itself. The
// set-up is a chain of such requests, each completion sending the next.
#pragma once

#include "platform/message_target.h"
#include "platform/winsock.h"
#include "protocol/ctl_msg.h"
#include "protocol/ctl_reply.h"
#include "protocol/ctl_response.h"
#include "session/talk_view.h"

#include <QCoreApplication>
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace zk {

class RequestClient {
public:
    Q_DECLARE_TR_FUNCTIONS(RequestClient)

public:
    using Completion = std::function<void(int)>;

    // owner: the timer target (REQUEST_TIMER is set on it); ctl_socket: the
    // window's chosen control socket, read at every use.
    RequestClient(MessageTarget& owner, TalkView& view, SOCKET& ctl_socket);
    ~RequestClient();
    RequestClient(const RequestClient&) = delete;
    RequestClient& operator=(const RequestClient&) = delete;

    // Makes fresh request and response records of a variant.
    void create_records(int variant);
    // Abandons an outstanding request and releases both records.
    void release_records();
    bool has_records() const { return request_ != nullptr; }
    CtlMsg& request() { return *request_; }
    // The last reply taken, decoded.
    const CtlReply& reply() const { return reply_; }

    // Sends the request as type to the daemon at address_net (network
    // order), on the port of the request's variant; done gets 0 with the
    // reply in reply(), or -1 after the give-up.
    void send_request(std::uint32_t address_net, std::uint8_t type, Completion done);
    // One transmission of the request image to daemon_addr.
    void transmit_request();
    // One expiry of REQUEST_TIMER.
    void request_timed_out();
    // Reads one datagram from the control socket and completes the request
    // when it is the reply.
    void read_reply();
    // Reads one datagram's first size bytes into image: a longer one (a
    // daemon that answers with a whole request's size, or junk) is read
    // as its head, as the Unix clients read it. Returns the bytes read or
    // SOCKET_ERROR.
    static int receive_head(SOCKET s, std::uint8_t* image, int size, sockaddr_in* from);
    // Stops the timer and forgets the completion without calling it.
    void abandon();

    bool outstanding() const { return static_cast<bool>(pending_done_); }
    int retries() const { return request_retries_; }
    const sockaddr_in& daemon_addr() const { return daemon_addr_; }

private:
    MessageTarget& owner_;
    TalkView& view_;
    SOCKET& ctl_socket_;
    std::unique_ptr<CtlMsg> request_;
    // The receive record of the request's variant, and what it decoded to.
    std::unique_ptr<CtlResponse> response_;
    CtlReply reply_;
    sockaddr_in daemon_addr_{};
    Completion pending_done_;
    int request_retries_ = 0;
    // The type of the last request sent, which its reply must carry.
    std::uint8_t pending_type_ = 0;
};

} // namespace zk
