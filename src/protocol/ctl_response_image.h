// CtlResponseImage: the 24-byte response image and its accessors. The two
// variants differ only in where the type and answer bytes lie
// (CtlResponseLayout) and in which daemon socket sends them.
#pragma once

#include "ctl_response.h"

#include <array>
#include <cstddef>

namespace zk {

// Where the two variant-dependent bytes of a response lie.
struct CtlResponseLayout {
    std::size_t type;
    std::size_t answer;
};

// Both variants' responses are this long.
constexpr int CTL_RESPONSE_SIZE = 24;

class CtlResponseImage : public CtlResponse {
public:
    std::uint8_t& type() override;
    std::uint8_t& answer() override;
    Bytes4 id_num() override;
    Bytes16 addr() override;
    int size() const override;
    std::uint8_t* raw() override;
    const std::uint8_t* raw() const override;
    CtlReply decode() const override;

protected:
    explicit CtlResponseImage(const CtlResponseLayout& layout);

private:
    const CtlResponseLayout* layout_;
    std::array<std::uint8_t, CTL_RESPONSE_SIZE> image_{};
};

} // namespace zk
