// A waiting announcement's end: its look-up must not write into a freed record.
#include "host_request.h"

namespace zk {

HostRequest::HostRequest(std::uint32_t caller_address, TabentHandle announcement,
                         std::unique_ptr<CtlResponse> held_response, std::uint32_t arrived_at)
    : caller(caller_address), entry(std::move(announcement)), response(std::move(held_response)),
      reply_from(arrived_at) {}

HostRequest::~HostRequest() {
    if (handle != 0)
        cancel_async_request(handle);
}

} // namespace zk
