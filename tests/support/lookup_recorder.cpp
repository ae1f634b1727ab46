// Recording look-up completions.
#include "lookup_recorder.h"

#include "platform/winsock.h"

namespace zk::test {

// Messages with another number are ignored. The task handle travels in wparam, and select_error
// extracts the error from lparam.
LRESULT LookupRecorder::handle_message(unsigned message, WPARAM wparam, LPARAM lparam) {
    if (message == message_)
        completions.push_back({static_cast<TaskHandle>(wparam), select_error(lparam)});
    return 0;
}

std::vector<TaskHandle> LookupRecorder::handles() const {
    std::vector<TaskHandle> list;
    list.reserve(completions.size());
    for (const Completion& c : completions)
        list.push_back(c.handle);
    return list;
}

} // namespace zk::test
