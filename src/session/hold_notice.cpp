#include "session/hold_notice.h"

#include <utility>

namespace zk {

QByteArray HoldNotice::take(QByteArrayView bytes) {
    if (phase_ == Phase::Text)
        return bytes.toByteArray();
    pending_.append(bytes);
    for (;;) {
        const QByteArrayView notice = phase_ == Phase::First ? HOLD : RELEASE;
        if (pending_.startsWith(notice)) {
            pending_.remove(0, notice.size());
            phase_ = phase_ == Phase::First ? Phase::Held : Phase::Text;
            if (phase_ == Phase::Text)
                return std::exchange(pending_, QByteArray());
            continue;
        }
        if (notice.startsWith(pending_))
            return {}; // empty, or the notice's start: wait for the rest
        // Anything else is text, from here on.
        phase_ = Phase::Text;
        return std::exchange(pending_, QByteArray());
    }
}

void HoldNotice::reset() {
    phase_ = Phase::First;
    pending_.clear();
}

} // namespace zk
