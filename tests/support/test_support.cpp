// Shared test helpers.
#include "test_support.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace zk::test {

QString source_dir() { return qEnvironmentVariable("ZK_TEST_SOURCE_DIR"); }

bool pump_until(const std::function<bool()>& done, int max_rounds) {
    for (int round = 0; round < max_rounds; ++round) {
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return done();
}

} // namespace zk::test
