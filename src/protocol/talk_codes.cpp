// The calling side's texts for the answer codes.
#include "talk_codes.h"

#include <array>

namespace zk {
namespace {

constexpr std::array<const char*, 9> answer_texts = {
    "answer #0",
    QT_TRANSLATE_NOOP("TalkCodes", "Your party is not logged on"),
    QT_TRANSLATE_NOOP("TalkCodes", "Target machine is too confused to talk to us"),
    QT_TRANSLATE_NOOP("TalkCodes", "Target machine does not recognize us"),
    QT_TRANSLATE_NOOP("TalkCodes", "Your party is refusing messages"),
    QT_TRANSLATE_NOOP("TalkCodes", "Target machine can not handle remote talk"),
    QT_TRANSLATE_NOOP("TalkCodes", "Target machine indicates protocol mismatch"),
    QT_TRANSLATE_NOOP("TalkCodes", "Target machine indicates protocol botch (addr)"),
    QT_TRANSLATE_NOOP("TalkCodes", "Target machine indicates protocol botch (ctl_addr)"),
};

} // namespace

// Looks the code up in the table; codes the protocol does not define have no text.
// The text is English (the log's); shown, it goes through the "TalkCodes" translation.
QString answer_text(int code) {
    if (code < 0 || code >= static_cast<int>(answer_texts.size()))
        return {};
    return QLatin1String(answer_texts[static_cast<std::size_t>(code)]);
}

} // namespace zk
