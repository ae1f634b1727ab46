// A window rectangle in screen pixels, as the settings file stores it.
#pragma once

namespace zk {

struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const WindowRect&) const = default;
};

} // namespace zk
