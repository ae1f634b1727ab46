// The calling side's texts for the answer codes.
#include "talk_codes.h"

#include <array>

namespace zk {
namespace {

constexpr std::array<const char*, 9> answer_texts = {
    "answer #0",
    "Your party is not logged on",
    "Target machine is too confused to talk to us",
    "Target machine does not recognize us",
    "Your party is refusing messages",
    "Target machine can not handle remote talk",
    "Target machine indicates protocol mismatch",
    "Target machine indicates protocol botch (addr)",
    "Target machine indicates protocol botch (ctl_addr)",
};

} // namespace

// Looks the code up in the table; codes the protocol does not define have no text.
QString answer_text(int code) {
    if (code < 0 || code >= static_cast<int>(answer_texts.size()))
        return {};
    return QLatin1String(answer_texts[static_cast<std::size_t>(code)]);
}

} // namespace zk
