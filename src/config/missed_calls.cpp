// The missed-call file.
#include "missed_calls.h"

#include "platform/log.h"
#include "platform/regular_file.h"
#include "platform/xdg_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace zk {

namespace {

const QByteArray header = "# Zandrik missed calls: time (UTC), caller, host, called name\n";
// A file larger than 100 calls can ever make is not ours: not read.
constexpr qint64 read_limit = 1024 * 1024;
constexpr qsizetype field_limit = 1024;

QByteArray encoded(const QString& field) {
    // Tabs, line ends and percent signs must not stand in the line as they are.
    return QUrl::toPercentEncoding(field, " @:/[]()!$&'*+,;=~", "");
}

// One line of the file as a call, or false when it is not a sound one.
bool parse_line(const QByteArray& line, MissedCall& call) {
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != 4)
        return false;
    for (const QByteArray& field : fields)
        if (field.size() > field_limit)
            return false;
    call.time = QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODate);
    if (!call.time.isValid())
        return false;
    call.time = call.time.toUTC();
    call.caller = QUrl::fromPercentEncoding(fields[1]);
    call.host = QUrl::fromPercentEncoding(fields[2]);
    call.callee = QUrl::fromPercentEncoding(fields[3]);
    return !call.caller.isEmpty();
}

} // namespace

MissedCalls::MissedCalls(QString path) : path_(std::move(path)) {}

QString MissedCalls::default_path() {
    return state_home() + QStringLiteral("/zandrik/missed_calls");
}

void MissedCalls::load() {
    calls_.clear();
    kept_on_disk_ = true;
    QByteArray text;
    const char* problem = nullptr;
    QString why; // the system's words, or which link is not the user's
    bool say_why = false;
    switch (read_own_file(path_, read_limit, text, &why)) {
    case FileRead::Done:
        break;
    case FileRead::Missing:
        return;
    case FileRead::NotRegular:
        problem = "is not a regular file";
        break;
    case FileRead::TooLarge:
        problem = "is larger than a missed-call file can be";
        break;
    case FileRead::Failed:
        problem = "can't be read";
        say_why = true;
        break;
    case FileRead::Foreign:
        problem = "is not the user's";
        say_why = true;
        break;
    }
    if (problem) {
        // Whatever holds the name is not touched: no read that could block, no write.
        kept_on_disk_ = false;
        if (!say_why)
            why.clear();
        log_message(LOG_ALWAYS, "%s %s%s%s: left alone, missed calls are not kept on disk",
                    path_.toUtf8().constData(), problem, why.isEmpty() ? "" : ": ",
                    why.toUtf8().constData());
        return;
    }
    const QList<QByteArray> lines = text.split('\n');
    // The last piece is empty, or a line cut short (no line end): never taken.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        MissedCall call;
        if (parse_line(line, call))
            calls_.push_back(std::move(call));
    }
    if (calls_.size() > limit)
        calls_.erase(calls_.begin(), calls_.end() - static_cast<std::ptrdiff_t>(limit));
}

bool MissedCalls::add(const MissedCall& call) {
    calls_.push_back(call);
    calls_.back().time = call.time.toUTC();
    if (calls_.size() > limit)
        calls_.erase(calls_.begin(), calls_.end() - static_cast<std::ptrdiff_t>(limit));
    return save();
}

bool MissedCalls::clear() {
    calls_.clear();
    return save();
}

bool MissedCalls::save() const {
    if (!kept_on_disk_)
        return false; // said once, when it was loaded
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        log_message(LOG_ALWAYS, "Can't make the folder of %s", path_.toUtf8().constData());
        return false;
    }
    QByteArray text = header;
    for (const MissedCall& call : calls_) {
        text += call.time.toString(Qt::ISODate).toLatin1() + '\t' + encoded(call.caller) + '\t' +
                encoded(call.host) + '\t' + encoded(call.callee) + '\n';
    }
    QString why;
    if (!write_whole_file(path_, text, &why)) {
        log_message(LOG_ALWAYS, "Can't write the missed calls to %s: %s",
                    path_.toUtf8().constData(), why.toUtf8().constData());
        return false;
    }
    return true;
}

} // namespace zk
