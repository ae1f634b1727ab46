// ProcessValue: a process-wide value that ProcessState::reset_all puts back
// to its start by making it afresh (so types that cannot be copied, like
// the user lists, can be values too).
#pragma once

#include "platform/process_state.h"

#include <memory>
#include <new>

namespace zk {

template <class T>
class ProcessValue final : public ProcessState {
public:
    // The value starts as make() gives it, or as T() without make.
    explicit ProcessValue(T (*make)() = nullptr) : value(make ? make() : T()), make_(make) {}
    ~ProcessValue() override = default;

    void reset() override {
        std::destroy_at(&value);
        ::new (static_cast<void*>(&value)) T(make_ ? make_() : T());
    }

    T value;

private:
    T (*make_)();
};

} // namespace zk
