// zndrk32: the talk program's launcher, in this order: the terminal's long
// options, the hand-over of the whole command line to a running instance
// (which reads it as this start would), the two talk ports bound while the
// process may still bind them, every capability given up, and only then
// the full program (the module beside the launcher) loaded and handed the
// ports. Until then no Qt library and no C++ runtime is loaded, so a second
// start is quick, and nothing the user's environment can plug into Qt ever
// runs with the port capability.
#include "platform/plain/bound_ports.h"
#include "shell/desktop_module.h"
#include "shell/hand_over.h"
#include "shell/terminal_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (const int code = zk::answer_terminal_option(argc - 1, argv + 1); code >= 0)
        return code;
    if (const std::optional<int> code = zk::hand_line_over(argc - 1, argv + 1))
        return *code;
    const zk::BoundPorts ports = zk::bind_talk_ports();
    if (!zk::drop_capabilities()) {
        std::fprintf(stderr, "zndrk32: cannot give up its capabilities (%s); not starting.\n",
                     std::strerror(errno));
        return 1;
    }
    return zk::run_desktop_module(argc, argv, ports);
}
