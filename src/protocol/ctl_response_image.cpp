// Accessors into the response image; id_num at 4 and addr at 8 in both variants.
#include "ctl_response_image.h"

namespace zk {

// The table is held by address and must outlive the response; copies share it but have their own
// image.
CtlResponseImage::CtlResponseImage(const CtlResponseLayout& layout) : layout_(&layout) {}

std::uint8_t& CtlResponseImage::type() { return image_[layout_->type]; }

std::uint8_t& CtlResponseImage::answer() { return image_[layout_->answer]; }

Bytes4 CtlResponseImage::id_num() { return Bytes4(image_.data() + 4, 4); }

Bytes16 CtlResponseImage::addr() { return Bytes16(image_.data() + 8, 16); }

int CtlResponseImage::size() const { return CTL_RESPONSE_SIZE; }

std::uint8_t* CtlResponseImage::raw() { return image_.data(); }

const std::uint8_t* CtlResponseImage::raw() const { return image_.data(); }

// Converts into the record and leaves the image in network order, so repeated calls agree: id
// bytes 0, 0, 1, 2 give 258 each time. The type and answer codes are passed on unchecked.
CtlReply CtlResponseImage::decode() const {
    CtlReply reply;
    reply.type = image_[layout_->type];
    reply.answer = image_[layout_->answer];
    reply.id_num = read_be32(ConstBytes4(image_.data() + 4, 4));
    reply.addr = sockaddr_from_wire(ConstBytes16(image_.data() + 8, 16));
    return reply;
}

} // namespace zk
