// NtalkCtlResponse: the new-talk response, 24 bytes:
//   0 vers, 1 type, 2 answer, 3 pad, 4 id_num, 8 addr.
#pragma once

#include "ctl_response_image.h"

namespace zk {

class NtalkCtlResponse final : public CtlResponseImage {
public:
    // An all-zero image but for the version byte, 1.
    NtalkCtlResponse();

    std::unique_ptr<CtlResponse> create() const override;

    // The protocol version byte.
    std::uint8_t& vers() { return raw()[0]; }
};

} // namespace zk
