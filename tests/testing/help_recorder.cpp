// Recording help requests instead of showing pages.
#include "help_recorder.h"

namespace zk::test {

void HelpRecorder::show_help(unsigned context) { contexts.push_back(context); }

} // namespace zk::test
