// The numbers both talk variants share: request types, answer codes and the
// variant flag, and the texts the calling side shows for a failed answer.
#pragma once

#include <QString>
#include <cstdint>

namespace zk {

// Request types (the type byte of a request).
constexpr std::uint8_t LEAVE_INVITE = 0;
constexpr std::uint8_t LOOK_UP = 1;
constexpr std::uint8_t DELETE = 2;
constexpr std::uint8_t ANNOUNCE = 3;
// Our own: our daemon answers SUCCESS, any other daemon UNKNOWN_REQUEST.
constexpr std::uint8_t IDENTIFY = 69;

// Answer codes (the answer byte of a response).
constexpr std::uint8_t SUCCESS = 0;
constexpr std::uint8_t NOT_HERE = 1;
constexpr std::uint8_t FAILED = 2;
constexpr std::uint8_t MACHINE_UNKNOWN = 3;
constexpr std::uint8_t PERMISSION_DENIED = 4;
constexpr std::uint8_t UNKNOWN_REQUEST = 5;
constexpr std::uint8_t BADVERSION = 6;
constexpr std::uint8_t BADADDR = 7;
constexpr std::uint8_t BADCTLADDR = 8;

// The variant flag of a request: which protocol it came by or goes out in.
constexpr int VARIANT_NTALK = 0;
constexpr int VARIANT_OTALK = 1;

// The protocol version byte of new talk.
constexpr std::uint8_t NTALK_VERSION = 1;

// Returns the calling side's text for an answer code; empty for codes above 8.
QString answer_text(int code);

} // namespace zk
