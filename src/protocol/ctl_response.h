// CtlResponse: a talk control response, one interface over the new-talk and
// the old-talk datagram (24 bytes either way).
//
// The daemon side fills one per request and sends it to reply_to; the
// calling side receives a daemon's answer into one. As with requests,
// accessors return views into the image and callers convert byte order.
#pragma once

#include "ctl_reply.h"
#include "wire_format.h"

#include <netinet/in.h>

#include <cstdint>
#include <memory>

namespace zk {

class CtlResponse {
public:
    virtual ~CtlResponse();

    // Returns a new, empty response of the same variant.
    virtual std::unique_ptr<CtlResponse> create() const = 0;
    // The type of the request answered.
    virtual std::uint8_t& type() = 0;
    // The answer code.
    virtual std::uint8_t& answer() = 0;
    // The invitation id (big-endian on the wire).
    virtual Bytes4 id_num() = 0;
    // A socket address: the inviter's talk socket in a LOOK_UP answer.
    virtual Bytes16 addr() = 0;
    // The image's length in bytes.
    virtual int size() const = 0;
    // The start of the image.
    virtual std::uint8_t* raw() = 0;
    virtual const std::uint8_t* raw() const = 0;
    // The image's fields as a plain record.
    virtual CtlReply decode() const = 0;

    // Where the daemon sends this response; family in host order.
    sockaddr_in reply_to{};

protected:
    CtlResponse() = default;
    // Copying only inside a variant, so a response is never sliced.
    CtlResponse(const CtlResponse&) = default;
    CtlResponse& operator=(const CtlResponse&) = default;
};

} // namespace zk
