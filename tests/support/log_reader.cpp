// Reading the log's new lines.
#include "log_reader.h"

#include <QFile>
#include <utility>

namespace zk::test {

LogReader::LogReader(QString path) : path_(std::move(path)) {}

QStringList LogReader::fresh() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    // read_ is a byte offset into the file, so only what was appended since the last call is
    // taken.
    const QByteArray part = all.mid(read_);
    read_ = all.size();
    QStringList lines;
    for (const QByteArray& line : part.split('\n')) {
        if (line.isEmpty())
            continue;
        // Cuts at the first ": " only: "10:15: a: b" gives "a: b". A line without one is kept
        // whole.
        const qsizetype cut = line.indexOf(": ");
        lines << QString::fromUtf8(cut < 0 ? line : line.mid(cut + 2));
    }
    return lines;
}

} // namespace zk::test
