// EditCharCollector: gathering the three edit characters.
#include "session/edit_char_collector.h"

namespace zk {

std::size_t EditCharCollector::take(const char* bytes, std::size_t size) {
    std::size_t taken = 0;
    while (taken < size && have_ < COUNT)
        chars_[have_++] = static_cast<unsigned char>(bytes[taken++]);
    return taken;
}

} // namespace zk
