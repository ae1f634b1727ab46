// Shared test helpers.
#include "test_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace zk::test {

QString source_dir() { return qEnvironmentVariable("ZK_TEST_SOURCE_DIR"); }

bool pump_until(const std::function<bool()>& done, int max_rounds) {
    for (int round = 0; round < max_rounds; ++round) {
        if (done())
            return true;
        // A short real wait: events from other threads and the kernel may be on the way.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

} // namespace zk::test
