// ProgramState: the state of one whole program instance, owned as one.
//
// The program's process-wide values live beside the code that owns them, in
// every layer, each as a ProcessValue (or another ProcessState) that
// registers itself (see platform/process_state.h for how a new one joins).
// A ProgramState puts all of them back to the start a fresh process has
// when it is made and again when it goes, so a test brackets each program
// instance with one and needs no list of what there is to reset.
#pragma once

namespace zk {

class ProgramState {
public:
    ProgramState();
    ~ProgramState();
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

    // Puts every process-wide value of every layer back to its start.
    static void reset();
};

// ProgramState::reset, under the name the tests have long used.
void reset_process_state();

} // namespace zk
