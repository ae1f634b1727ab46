// The layout-driven half of a request: accessors into the image and the
// copying of names between strings and their fixed-width fields.
#include "ctl_msg_image.h"

#include <algorithm>
#include <cstring>

namespace zk {
namespace {

// True when a terminal name means "no particular terminal": "any" in any case.
bool means_any_terminal(const std::string& tty) {
    static constexpr char any[] = "any";
    if (tty.size() != 3)
        return false;
    // Folds only A to Z, by hand, so the locale plays no part: "Any" and "ANY" both match.
    for (std::size_t i = 0; i < 3; ++i) {
        const char c = tty[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != any[i])
            return false;
    }
    return true;
}

} // namespace

// Only the table's address is kept, so the layout must outlive the request and every copy of it.
// The image itself starts all zero.
CtlMsgImage::CtlMsgImage(int variant, const CtlMsgLayout& layout)
    : CtlMsg(variant), layout_(&layout) {}

std::uint8_t& CtlMsgImage::type() { return image_[layout_->type]; }

Bytes4 CtlMsgImage::id_num() { return Bytes4(image_.data() + layout_->id_num, 4); }

Bytes4 CtlMsgImage::pid() { return Bytes4(image_.data() + layout_->pid, 4); }

Bytes16 CtlMsgImage::addr() { return Bytes16(image_.data() + layout_->addr, 16); }

Bytes16 CtlMsgImage::ctl_addr() { return Bytes16(image_.data() + layout_->ctl_addr, 16); }

int CtlMsgImage::size() const { return layout_->size; }

std::uint8_t* CtlMsgImage::raw() { return image_.data(); }

const std::uint8_t* CtlMsgImage::raw() const { return image_.data(); }

void CtlMsgImage::unpack_names() {
    l_name = unpack_field(layout_->l_name, layout_->l_name_width);
    r_name = unpack_field(layout_->r_name, layout_->r_name_width);
}

// The image does not follow later changes to the strings, so this has to run again after each one.
void CtlMsgImage::pack_names() {
    pack_field(l_name, layout_->l_name, layout_->l_name_width);
    pack_field(r_name, layout_->r_name, layout_->r_name_width);
    // The word itself never goes out: "ANY" becomes sixteen zero bytes, the same field that an
    // empty r_tty gives.
    if (means_any_terminal(r_tty))
        std::memset(image_.data() + layout_->r_tty, 0, R_TTY_WIDTH);
    else
        pack_field(r_tty, layout_->r_tty, R_TTY_WIDTH);
}

// Works from the image alone, so it needs no unpack_names first and does not see strings that were
// changed but not yet packed.
CtlRequest CtlMsgImage::decode() const {
    const std::uint8_t* image = image_.data();
    CtlRequest request;
    request.variant = variant();
    request.version_ok = version_ok();
    request.type = image[layout_->type];
    request.id_num = read_be32(ConstBytes4(image + layout_->id_num, 4));
    request.pid = read_be32(ConstBytes4(image + layout_->pid, 4));
    request.addr = sockaddr_from_wire(ConstBytes16(image + layout_->addr, 16));
    request.ctl_addr = sockaddr_from_wire(ConstBytes16(image + layout_->ctl_addr, 16));
    request.l_name = unpack_field(layout_->l_name, layout_->l_name_width);
    request.r_name = unpack_field(layout_->r_name, layout_->r_name_width);
    request.r_tty = unpack_field(layout_->r_tty, R_TTY_WIDTH);
    return request;
}

// Clearing the whole field first keeps the tail of a longer earlier name from being sent. The
// final zero goes in last because the copy may fill the field: with width 12, a 15-character name
// copies 12 bytes, then loses the twelfth and goes out as 11 characters. The width must be at
// least 1.
void CtlMsgImage::pack_field(const std::string& text, std::size_t offset, std::size_t width) {
    std::uint8_t* field = image_.data() + offset;
    const std::size_t length = std::min(text.size(), width);
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), length);
    field[width - 1] = 0;
}

// A sender may leave no zero in the field; the search then stops at the width, so a 9-byte field
// can yield 9 characters, one more than pack_field would keep.
std::string CtlMsgImage::unpack_field(std::size_t offset, std::size_t width) const {
    const auto* field = reinterpret_cast<const char*>(image_.data() + offset);
    const auto* end = std::find(field, field + width, '\0');
    return std::string(field, end);
}

} // namespace zk
