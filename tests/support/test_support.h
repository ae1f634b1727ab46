// Small helpers shared by the tests.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace zk::test {

// The source tree, for fixtures shipped with the tests.
QString source_dir();

// Runs the event loop until done() holds, at most max_rounds short rounds
// (each waits up to 10 ms for events); true when done() held.
bool pump_until(const std::function<bool()>& done, int max_rounds = 500);

} // namespace zk::test
