// TestLog: the program's log for one test case. It opens the log afresh in
// a folder of its own at the level given, reads back what each step wrote
// (fresh), and closes the log with the level back at 0 when it goes.
#pragma once

#include "platform/log.h"
#include "support/log_reader.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace zk::test {

class TestLog {
public:
    explicit TestLog(int level = LOG_TRACE);
    ~TestLog();
    TestLog(const TestLog&) = delete;
    TestLog& operator=(const TestLog&) = delete;

    // Whether the log could be opened.
    bool is_open() const { return open_; }
    const QString& path() const { return path_; }
    // The lines written since the last call, without their time stamps.
    QStringList fresh() { return reader_.fresh(); }

private:
    QTemporaryDir dir_;
    QString path_;
    bool open_ = false;
    LogReader reader_;
};

} // namespace zk::test
