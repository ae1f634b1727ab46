// What each file the program writes does with what it finds under its name:
// the log, the missed-call list, the settings file and a transcript, each
// given a link of another user, a link to another user's file, a FIFO, a
// folder, a regular file that is not ours, and a link of the user's own to
// a file of theirs. Real files in a temporary folder; the foreign owner is
// made with chown, so those rows need root.
#include "config/missed_calls.h"
#include "platform/log_writer.h"
#include "platform/profile_file.h"
#include "session/transcript.h"
#include "testing/virtual_clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zk;

namespace {

enum class Writer { Log, MissedCalls, Settings, Transcript };
enum class Kind { LinkOfAnother, LinkToForeignFile, Fifo, Folder, NotOurs, OwnLinkToOwnFile };
// What the file at the end of the name's links ends up holding.
enum class Gets {
    Refused,  // nothing written: the bytes there stay, the name stays what it was
    Appended, // the bytes there, then ours
    Replaced, // ours only, in place of what was there
};

constexpr uid_t other_uid = 65534;
const QByteArray old_bytes = "a line of someone's own\n";

struct Outcome {
    bool done = false;
    QString words; // what the refusal said, where it says something
};

Outcome write_with(Writer writer, const QString& path) {
    Outcome out;
    switch (writer) {
    case Writer::Log: {
        LogWriter log;
        out.done = log.open(path, false, LOG_SIZE_DEFAULT);
        out.words = log.refusal();
        if (out.done)
            log.write_message("Got talk request from alice@orbit");
        break;
    }
    case Writer::MissedCalls: {
        MissedCalls calls(path);
        calls.load();
        out.done = calls.add({QDateTime(QDate(2026, 12, 24), QTime(6, 0), Qt::UTC),
                              QStringLiteral("alice"), QStringLiteral("orbit"),
                              QStringLiteral("kim")});
        if (!calls.kept_on_disk())
            out.words = QStringLiteral("kept in memory only");
        break;
    }
    case Writer::Settings:
        out.done = write_profile_string(QStringLiteral("Zandrik"), QStringLiteral("ring-timeout"),
                                        QStringLiteral("30"), path);
        if (check_profile_file(path) == FileRead::Foreign)
            out.words = QStringLiteral("not the user's");
        break;
    case Writer::Transcript: {
        QString error;
        out.done = Transcript(QStringLiteral("kim"), QStringLiteral("alice@orbit"), 0)
                       .save(path, QStringLiteral("hello"), QStringLiteral("hi"), error);
        out.words = error;
        break;
    }
    }
    return out;
}

// What a write of ours leaves: the writer's own mark in the file.
QByteArray our_mark(Writer writer) {
    switch (writer) {
    case Writer::Log:
        return "Got talk request from alice@orbit\n";
    case Writer::MissedCalls:
        return "\talice\torbit\tkim\n";
    case Writer::Settings:
        return "[Zandrik]\nring-timeout=30\n";
    case Writer::Transcript:
        return "Zandrik conversation\n";
    }
    return {};
}

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The name's own kind and owner, as lstat sees them.
QString name_state(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("none");
    return QStringLiteral("mode %1 uid %2")
        .arg(info.st_mode & S_IFMT, 0, 8)
        .arg(info.st_uid);
}

} // namespace

class TestFilesWeWrite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void each_file_gets_what_it_finds_data() {
        QTest::addColumn<int>("writer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("gets");
        QTest::addColumn<QString>("words");
        const auto row = [](const char* name, Writer writer, Kind kind, Gets gets,
                            const char* words = "") {
            QTest::newRow(name) << int(writer) << int(kind) << int(gets)
                                << QString::fromUtf8(words);
        };
        row("log, link of another user", Writer::Log, Kind::LinkOfAnother, Gets::Refused,
            "link of another user");
        row("log, link to a foreign file", Writer::Log, Kind::LinkToForeignFile, Gets::Refused,
            "another user's file");
        row("log, FIFO without a reader", Writer::Log, Kind::Fifo, Gets::Refused);
        row("log, folder", Writer::Log, Kind::Folder, Gets::Refused);
        row("log, a file not ours", Writer::Log, Kind::NotOurs, Gets::Appended);
        row("log, own link to own file", Writer::Log, Kind::OwnLinkToOwnFile, Gets::Appended);

        row("missed calls, link of another user", Writer::MissedCalls, Kind::LinkOfAnother,
            Gets::Refused, "kept in memory only");
        row("missed calls, link to a foreign file", Writer::MissedCalls,
            Kind::LinkToForeignFile, Gets::Refused, "kept in memory only");
        row("missed calls, FIFO", Writer::MissedCalls, Kind::Fifo, Gets::Refused,
            "kept in memory only");
        row("missed calls, folder", Writer::MissedCalls, Kind::Folder, Gets::Refused,
            "kept in memory only");
        // Taken over: read as far as its lines are calls, then written whole.
        row("missed calls, a file not ours", Writer::MissedCalls, Kind::NotOurs,
            Gets::Replaced);
        row("missed calls, own link to own file", Writer::MissedCalls, Kind::OwnLinkToOwnFile,
            Gets::Replaced);

        row("settings, link of another user", Writer::Settings, Kind::LinkOfAnother,
            Gets::Refused, "not the user's");
        row("settings, link to a foreign file", Writer::Settings, Kind::LinkToForeignFile,
            Gets::Refused, "not the user's");
        row("settings, FIFO", Writer::Settings, Kind::Fifo, Gets::Refused);
        row("settings, folder", Writer::Settings, Kind::Folder, Gets::Refused);
        // Every other line stays: the section is added at the end.
        row("settings, a file not ours", Writer::Settings, Kind::NotOurs, Gets::Appended);
        row("settings, own link to own file", Writer::Settings, Kind::OwnLinkToOwnFile,
            Gets::Appended);

        row("transcript, link of another user", Writer::Transcript, Kind::LinkOfAnother,
            Gets::Refused, "link of another user");
        row("transcript, link to a foreign file", Writer::Transcript, Kind::LinkToForeignFile,
            Gets::Refused, "another user's file");
        row("transcript, FIFO", Writer::Transcript, Kind::Fifo, Gets::Refused,
            "not a regular file");
        row("transcript, folder", Writer::Transcript, Kind::Folder, Gets::Refused,
            "not a regular file");
        // The save dialog asked before it was replaced.
        row("transcript, a file not ours", Writer::Transcript, Kind::NotOurs, Gets::Replaced);
        row("transcript, own link to own file", Writer::Transcript, Kind::OwnLinkToOwnFile,
            Gets::Replaced);
    }
    void each_file_gets_what_it_finds() {
        QFETCH(int, writer);
        QFETCH(int, kind);
        QFETCH(int, gets);
        QFETCH(QString, words);
        const auto the_kind = Kind(kind);
        const bool foreign = the_kind == Kind::LinkOfAnother || the_kind == Kind::LinkToForeignFile;
        if (foreign && ::geteuid() != 0)
            QSKIP("another user's file needs root to make");
        VirtualClock clock;

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A folder others may write, as /tmp is, but without its sticky guard.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
        const QString name = dir.filePath(QStringLiteral("the-file"));
        const QString target = dir.filePath(QStringLiteral("elsewhere/someones-file"));
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        const QByteArray c_name = QFile::encodeName(name);
        const QByteArray c_target = QFile::encodeName(target);
        QString at_end = name; // the file the name stands for
        switch (the_kind) {
        case Kind::LinkOfAnother:
            QVERIFY(write_file(target, old_bytes));
            QVERIFY(::symlink(c_target.constData(), c_name.constData()) == 0);
            QVERIFY(::lchown(c_name.constData(), other_uid, other_uid) == 0);
            at_end = target;
            break;
        case Kind::LinkToForeignFile:
            QVERIFY(write_file(target, old_bytes));
            QVERIFY(::chown(c_target.constData(), other_uid, other_uid) == 0);
            QVERIFY(::symlink(c_target.constData(), c_name.constData()) == 0);
            at_end = target;
            break;
        case Kind::Fifo:
            QVERIFY(::mkfifo(c_name.constData(), 0600) == 0);
            break;
        case Kind::Folder:
            QVERIFY(QDir().mkpath(name));
            break;
        case Kind::NotOurs:
            QVERIFY(write_file(name, old_bytes));
            break;
        case Kind::OwnLinkToOwnFile:
            QVERIFY(write_file(target, old_bytes));
            // Relative, as a dotfiles folder links it.
            QVERIFY(::symlink("elsewhere/someones-file", c_name.constData()) == 0);
            at_end = target;
            break;
        }
        const QString name_before = name_state(name);
        const QString end_before = name_state(at_end);

        const Outcome outcome = write_with(Writer(writer), name);

        QCOMPARE(outcome.done, Gets(gets) != Gets::Refused);
        if (!words.isEmpty())
            QVERIFY2(outcome.words.contains(words), qPrintable(outcome.words));
        // The name is still what it was: a link stays a link of its owner.
        QCOMPARE(name_state(name), name_before);
        QCOMPARE(name_state(at_end), end_before);
        const QByteArray now = the_kind == Kind::Fifo || the_kind == Kind::Folder
                                   ? QByteArray()
                                   : read_all(at_end);
        switch (Gets(gets)) {
        case Gets::Refused:
            if (the_kind != Kind::Fifo && the_kind != Kind::Folder)
                QCOMPARE(now, old_bytes);
            if (the_kind == Kind::Folder)
                QCOMPARE(QDir(name).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                         QStringList());
            break;
        case Gets::Appended:
            QVERIFY2(now.startsWith(old_bytes), now.constData());
            QVERIFY2(now.mid(old_bytes.size()).contains(our_mark(Writer(writer))),
                     now.constData());
            break;
        case Gets::Replaced:
            QVERIFY2(!now.contains(old_bytes), now.constData());
            QVERIFY2(now.contains(our_mark(Writer(writer))), now.constData());
            break;
        }
        // Nothing else was left beside either file (no temporary).
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden |
                                            QDir::System),
                 (QStringList{QStringLiteral("elsewhere"), QStringLiteral("the-file")}));
        QCOMPARE(QDir(QFileInfo(target).absolutePath())
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 at_end == target ? QStringList{QStringLiteral("someones-file")}
                                  : QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFilesWeWrite)
#include "test_files_we_write.moc"
