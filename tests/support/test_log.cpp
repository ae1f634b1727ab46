// Opening and closing a test case's log.
#include "test_log.h"

namespace zk::test {

TestLog::TestLog(int level)
    : path_(dir_.filePath(QStringLiteral("zandrik.log"))), reader_(path_) {
    open_ = dir_.isValid() && open_log(path_, true);
    log_level = level;
}

TestLog::~TestLog() {
    close_log();
    log_level = 0;
}

} // namespace zk::test
