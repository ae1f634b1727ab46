// TalkSession: the talk window's engine (set-up and conversation).
#include "session/talk_session.h"

namespace zk {

TalkSession::TalkSession(TalkView& view, const TalkCall& call)
    : view_(view), call_(call), local_user_(call.local_user),
      remote_party_(call.remote_user), remote_host_(call.host),
      remote_ip_(call.remote_address) {}

TalkSession::~TalkSession() = default;

void TalkSession::Start_Talk() {}

void TalkSession::close_connection() {}

void TalkSession::close_window() { close_connection(); }

bool TalkSession::send_char(char32_t) { return false; }

void TalkSession::send_block(std::string) {}

bool TalkSession::connected() const { return connected_; }
bool TalkSession::inviting() const { return inviting_; }
bool TalkSession::can_retry() const { return can_retry_; }
const QString& TalkSession::local_user() const { return local_user_; }
const QString& TalkSession::remote_party() const { return remote_party_; }
const QString& TalkSession::remote_host() const { return remote_host_; }
std::uint32_t TalkSession::remote_ip() const { return remote_ip_; }

LRESULT TalkSession::handle_message(unsigned, WPARAM, LPARAM) { return 0; }

void TalkSession::handle_timer(unsigned) {}

} // namespace zk
