// CtlMsgImage: the request image and every operation that only needs to
// know where the fields lie. The two variants differ in nothing else, so
// each of them is a table of offsets (CtlMsgLayout) plus its version rule.
#pragma once

#include "ctl_msg.h"

#include <array>
#include <cstddef>

namespace zk {

// Where the fields of one variant's request image lie.
struct CtlMsgLayout {
    int size;
    std::size_t type;
    std::size_t id_num;
    std::size_t pid;
    std::size_t addr;
    std::size_t ctl_addr;
    std::size_t l_name;
    std::size_t l_name_width;
    std::size_t r_name;
    std::size_t r_name_width;
    std::size_t r_tty;
};

// Width of the terminal field in both variants.
constexpr std::size_t R_TTY_WIDTH = 16;
// Room for the longer of the two images (new talk).
constexpr std::size_t MAX_CTL_MSG_SIZE = 84;

class CtlMsgImage : public CtlMsg {
public:
    std::uint8_t& type() override;
    Bytes4 id_num() override;
    Bytes4 pid() override;
    Bytes16 addr() override;
    Bytes16 ctl_addr() override;
    int size() const override;
    std::uint8_t* raw() override;
    const std::uint8_t* raw() const override;
    void unpack_names() override;
    void pack_names() override;
    CtlRequest decode() const override;

protected:
    CtlMsgImage(int variant, const CtlMsgLayout& layout);

private:
    // Copies text into a name field: the rest zero, the last byte always zero.
    void pack_field(const std::string& text, std::size_t offset, std::size_t width);
    // Reads a name field up to its first zero byte or its full width.
    std::string unpack_field(std::size_t offset, std::size_t width) const;

    const CtlMsgLayout* layout_;
    std::array<std::uint8_t, MAX_CTL_MSG_SIZE> image_{};
};

} // namespace zk
