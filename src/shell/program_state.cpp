// One program instance's state: every registered piece, reset at once.
#include "program_state.h"

#include "platform/process_state.h"

namespace zk {

ProgramState::ProgramState() { reset(); }

ProgramState::~ProgramState() { reset(); }

void ProgramState::reset() { ProcessState::reset_all(); }

void reset_process_state() { ProgramState::reset(); }

} // namespace zk
