// LookupRecorder: a window that keeps the look-up completions posted to it
// with its message number (the task handle and the error), in arrival
// order, for the tests of the resolvers.
#pragma once

#include "platform/host_lookup.h"
#include "platform/message_target.h"

#include <vector>

namespace zk::test {

class LookupRecorder : public MessageTarget {
public:
    struct Completion {
        TaskHandle handle;
        int error;
    };

    explicit LookupRecorder(unsigned message) : message_(message) {}

    LRESULT handle_message(unsigned message, WPARAM wparam, LPARAM lparam) override;
    // The handles of the completions, in arrival order.
    std::vector<TaskHandle> handles() const;

    std::vector<Completion> completions;

private:
    unsigned message_;
};

} // namespace zk::test
