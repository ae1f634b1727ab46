// zndrk32: the talk program's launcher. A second start hands its whole
// command line to the running instance, which reads it as this start
// would; only when none takes it is the full program loaded (the module
// beside the launcher) and run. Until then no Qt library and no C++
// runtime is loaded, so a second start is quick.
#include "shell/desktop_module.h"
#include "shell/hand_over.h"

int main(int argc, char** argv) {
    if (const std::optional<int> code = zk::hand_line_over(argc - 1, argv + 1))
        return *code;
    return zk::run_desktop_module(argc, argv);
}
