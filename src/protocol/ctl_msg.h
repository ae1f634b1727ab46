// CtlMsg: a talk control request, one interface over the new-talk and the
// old-talk datagram.
//
// The names live twice: as strings here and as fixed-width fields in the
// image. pack_names copies the strings into the image before sending and
// unpack_names copies them out after receiving. Every other field is read
// and written in the image itself, through views its accessors return;
// callers convert byte order themselves (see wire_format.h). A received
// request is read through decode, which leaves the image as it came.
#pragma once

#include "ctl_request.h"
#include "wire_format.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zk {

class CtlMsg {
public:
    virtual ~CtlMsg();

    // The request type byte.
    virtual std::uint8_t& type() = 0;
    // The invitation id (big-endian on the wire).
    virtual Bytes4 id_num() = 0;
    // The caller's process number (big-endian on the wire).
    virtual Bytes4 pid() = 0;
    // The caller's TCP talk socket address.
    virtual Bytes16 addr() = 0;
    // The caller's UDP control socket address, where the daemon answers.
    virtual Bytes16 ctl_addr() = 0;
    // The image's length in bytes.
    virtual int size() const = 0;
    // The start of the image, for sending and receiving it whole.
    virtual std::uint8_t* raw() = 0;
    virtual const std::uint8_t* raw() const = 0;
    // Copies l_name and r_name out of the image (r_tty stays in the image).
    virtual void unpack_names() = 0;
    // Copies the three strings into the image, cut to fit with a final zero.
    virtual void pack_names() = 0;
    // Returns a new request of the same variant with copies of strings and image.
    virtual std::unique_ptr<CtlMsg> clone() const = 0;
    // Tells whether the image's protocol version is one we speak.
    virtual bool version_ok() const = 0;
    // The image's fields, names and terminal as a plain record.
    virtual CtlRequest decode() const = 0;

    // Returns VARIANT_NTALK or VARIANT_OTALK.
    int variant() const { return variant_; }

    // Bytes as they come from or go to the network, not checked text.
    std::string l_name;
    std::string r_name;
    std::string r_tty;

protected:
    explicit CtlMsg(int variant) : variant_(variant) {}
    // Copying only through clone, so a request is never sliced.
    CtlMsg(const CtlMsg&) = default;
    CtlMsg& operator=(const CtlMsg&) = default;

private:
    int variant_;
};

} // namespace zk
