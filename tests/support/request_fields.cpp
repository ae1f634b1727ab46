// Request images of both variants, made of plain fields.
#include "request_fields.h"

#include "platform/winsock.h"
#include "protocol/ctl_msg.h"
#include "protocol/ntalk_ctl_msg.h"
#include "protocol/otalk_ctl_msg.h"
#include "protocol/wire_format.h"

#include <memory>

namespace zk::test {

// Builds a message object of the chosen variant, fills it from the plain fields and copies out its
// raw bytes. Any variant other than VARIANT_NTALK takes the old talk form, where version is
// ignored.
QByteArray request_image(const RequestFields& fields) {
    std::unique_ptr<CtlMsg> msg;
    if (fields.variant == VARIANT_NTALK) {
        auto n = std::make_unique<NtalkCtlMsg>();
        if (fields.version)
            n->vers() = *fields.version;
        msg = std::move(n);
    } else {
        msg = std::make_unique<OtalkCtlMsg>();
    }
    msg->type() = fields.type;
    write_be32(msg->id_num(), fields.id_num);
    write_be32(msg->pid(), fields.pid);
    sockaddr_to_wire(make_address(fields.addr_address, htons(fields.addr_port)), msg->addr());
    // Written after the address so that the requested family stands in the image, even one that is
    // not AF_INET.
    write_family(msg->addr(), fields.addr_family);
    sockaddr_to_wire(make_address(fields.ctl_address, htons(fields.ctl_port)), msg->ctl_addr());
    write_family(msg->ctl_addr(), fields.ctl_family);
    msg->l_name = fields.l_name;
    msg->r_name = fields.r_name;
    msg->r_tty = fields.r_tty;
    msg->pack_names();
    // QByteArray makes its own copy, since msg is destroyed on return.
    return QByteArray(reinterpret_cast<const char*>(msg->raw()), msg->size());
}

} // namespace zk::test
