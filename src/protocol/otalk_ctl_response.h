// OtalkCtlResponse: the old-talk response, 24 bytes:
//   0 type, 1 answer, 2 pad[2], 4 id_num, 8 addr.
#pragma once

#include "ctl_response_image.h"

namespace zk {

class OtalkCtlResponse final : public CtlResponseImage {
public:
    // An all-zero image.
    OtalkCtlResponse();

    std::unique_ptr<CtlResponse> create() const override;
};

} // namespace zk
