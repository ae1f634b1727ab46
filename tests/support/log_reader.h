// LogReader: the text of the log lines written since the last look, without
// their time stamps, so a test checks what one step logged.
#pragma once

#include <QString>
#include <QStringList>

namespace zk::test {

class LogReader {
public:
    explicit LogReader(QString path);
    // The lines written since the last call.
    QStringList fresh();

private:
    QString path_;
    qsizetype read_ = 0;
};

} // namespace zk::test
