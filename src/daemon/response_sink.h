// ResponseSink: takes the daemon's responses instead of its sockets, so a
// harness can run the request path without a network (the fuzzer does).
#pragma once

#include "platform/winsock.h"

#include <cstdint>

namespace zk {

class CtlResponse;

class ResponseSink {
public:
    virtual ~ResponseSink() = default;
    // A response that would leave on socket s from local address from
    // (network order, 0 = the system's choice) to response.reply_to.
    virtual void take_response(SOCKET s, const CtlResponse& response, std::uint32_t from) = 0;
};

} // namespace zk
