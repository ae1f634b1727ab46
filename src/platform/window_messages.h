// The program's private window messages and the few standard ones it uses.
// WM_USER + 8 is not used: a second instance hands its target over through
// the hand-over socket, text and all.
#pragma once

namespace zk {

constexpr unsigned WM_USER = 0x400;
constexpr unsigned WM_NTALKD_EVENT = WM_USER + 1;      // ntalk daemon socket readiness
constexpr unsigned WM_OTALKD_EVENT = WM_USER + 2;      // otalk daemon socket readiness
constexpr unsigned WM_NTALK_EVENT = WM_USER + 3;       // talk window's ntalk control socket
constexpr unsigned WM_OTALK_EVENT = WM_USER + 4;       // talk window's otalk control socket
constexpr unsigned WM_TALK_EVENT = WM_USER + 5;        // talk window's TCP socket
constexpr unsigned WM_HOSTNAME_RESOLVED = WM_USER + 6; // a host look-up completed
constexpr unsigned WM_ANNOUNCE_RESOLVED = WM_USER + 7; // a caller's reverse look-up completed
constexpr unsigned WM_TRAY_NOTIFY = WM_USER + 11;      // mouse event on the tray icon
constexpr unsigned WM_RING_CLOSE = WM_USER + 12;       // a modal ring pop-up's call has gone
constexpr unsigned WM_FRAME_CONTINUE = WM_USER + 13;   // received text a frame's budget did not reach

constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;

} // namespace zk
