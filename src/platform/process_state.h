// ProcessState: one piece of state the program keeps for the whole process.
//
// Every such piece registers itself while it lives, so one call puts the
// whole program back to the start a fresh process has, and a test can build
// and tear down whole program instances in one process without a list of
// globals that someone must keep complete.
//
// How a new piece of process-wide state joins: declare it beside the code
// that owns it as a ProcessValue (process_value.h), whatever layer that is,
//     inline ProcessValue<T> name_state{[] { return T(start); }};
//     inline T& name = name_state.value;
// or, when putting it back takes more than a fresh value (closing a file),
// derive a class of its own from ProcessState. Nothing else needs to know it.
#pragma once

namespace zk {

class ProcessState {
public:
    ProcessState(const ProcessState&) = delete;
    ProcessState& operator=(const ProcessState&) = delete;

    // Puts this piece back to its start.
    virtual void reset() = 0;

    // Resets every piece that lives, the newest first.
    static void reset_all();

protected:
    ProcessState();
    virtual ~ProcessState();
};

} // namespace zk
