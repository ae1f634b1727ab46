// HelpRecorder: a help service that shows nothing and remembers the help
// contexts it was asked for, in order.
#pragma once

#include "platform/help.h"

#include <vector>

namespace zk::test {

class HelpRecorder : public Help {
public:
    void show_help(unsigned context) override;

    std::vector<unsigned> contexts;
};

} // namespace zk::test
