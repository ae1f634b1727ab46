// The ring-sound file lookup and the rule that decides, without playing
// anything, whether there is an audio output.
#include "platform/desktop/canberra_sound.h"
#include "platform/sound_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace zk;

namespace {

// Missing parent folders are made first, so a caller can name "first/ding.wav" in an empty
// temporary folder. QVERIFY in a helper returns from the helper alone: a failed open marks the
// test as failed, but the calling test runs on.
void write_file(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A socket file whose server has gone: connecting to it is refused.
bool make_stale_socket(const QString& path) {
    // Zeroed, so that the path copied in below is followed by a zero byte.
    sockaddr_un address{};
    const QByteArray native = QFile::encodeName(path);
    // An equal length is refused too, because the terminating zero needs a byte of its own. With
    // the 108 bytes Linux has here, a path of 107 bytes passes and one of 108 does not.
    if (static_cast<size_t>(native.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind() alone creates the socket file, and closing the descriptor does not remove it. As
    // nothing listens behind it, a later connect finds the file but is refused.
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

const QByteArray one_card = " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
                            "                      HDA Intel PCH at 0xf7f10000 irq 32\n";
const QByteArray no_cards = "--- no soundcards ---\n";
// This and capture_pcm differ in what matters to the rule: the "playback 1" entry, which
// capture_pcm lacks.
const QByteArray playback_pcm = "00-00: ALC3232 Analog : ALC3232 Analog : playback 1 : capture 1\n";
const QByteArray capture_pcm = "00-00: USB Audio : USB Audio : capture 1\n";

} // namespace

class TestCanberraSound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An empty cards or pcm column means that the file is not written at all, not that it exists
    // with no content. An empty runtime_socket likewise leaves the runtime directory unset.
    void the_audio_output_rule_data() {
        QTest::addColumn<QString>("pulse_server"); // "@live" / "@stale" name the test's sockets
        QTest::addColumn<QString>("runtime_socket"); // "", "live" or "stale"
        QTest::addColumn<QByteArray>("cards");
        QTest::addColumn<QByteArray>("pcm");
        QTest::addColumn<bool>("present");
        QTest::newRow("nothing at all") << QString() << QString() << QByteArray() << QByteArray()
                                        << false;
        QTest::newRow("pulse socket answering")
            << QString() << QStringLiteral("live") << QByteArray() << QByteArray() << true;
        QTest::newRow("pulse socket left by a dead server")
            << QString() << QStringLiteral("stale") << QByteArray() << QByteArray() << false;
        QTest::newRow("PULSE_SERVER names a live socket")
            << QStringLiteral("unix:@live") << QString() << QByteArray() << QByteArray() << true;
        // Neither the machine id in braces nor the missing "unix:" prefix may keep the path from
        // being found. After substitution the value reads "{0123abcd}" followed directly by the
        // absolute socket path.
        QTest::newRow("PULSE_SERVER as a bare path, with machine id")
            << QStringLiteral("{0123abcd}@live") << QString() << QByteArray() << QByteArray()
            << true;
        // A server that is named explicitly decides alone: the live runtime socket would give true
        // if it were tried as a fallback.
        QTest::newRow("PULSE_SERVER dead, runtime socket not consulted")
            << QStringLiteral("unix:@stale") << QStringLiteral("live") << QByteArray()
            << QByteArray() << false;
        QTest::newRow("PULSE_SERVER list, second one live")
            << QStringLiteral("unix:@stale unix:@live") << QString() << QByteArray()
            << QByteArray() << true;
        // The .invalid domain is reserved and never resolves, so true here cannot come from a
        // connection that succeeded.
        QTest::newRow("network server taken on trust")
            << QStringLiteral("tcp:sound.invalid:4713") << QString() << QByteArray()
            << QByteArray() << true;
        QTest::newRow("ALSA card with playback")
            << QString() << QString() << one_card << playback_pcm << true;
        QTest::newRow("ALSA card with capture only")
            << QString() << QString() << one_card << capture_pcm << false;
        // The pcm text does offer playback here, so false must come from the cards file: both
        // files have to agree before ALSA counts.
        QTest::newRow("ALSA without cards") << QString() << QString() << no_cards << playback_pcm
                                            << false;
        // A dead runtime socket does not end the search as a dead PULSE_SERVER does; the ALSA
        // files are still looked at.
        QTest::newRow("dead pulse, ALSA playback")
            << QString() << QStringLiteral("stale") << one_card << playback_pcm << true;
    }
    void the_audio_output_rule() {
        QFETCH(QString, pulse_server);
        QFETCH(QString, runtime_socket);
        QFETCH(QByteArray, cards);
        QFETCH(QByteArray, pcm);
        QFETCH(bool, present);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Declared after dir, so it is destroyed first and its socket is gone before the folder is
        // removed. The system queues a connection to a listening socket without the event loop
        // running, so the rule can connect from this same thread.
        QLocalServer live_server;
        const QString live = dir.filePath(QStringLiteral("live"));
        QVERIFY(live_server.listen(live));
        const QString stale = dir.filePath(QStringLiteral("stale"));
        QVERIFY(make_stale_socket(stale));

        AudioEnvironment environment;
        environment.pulse_server = pulse_server;
        // The rows cannot know the temporary folder, so the marks become real paths here.
        // "unix:@stale unix:@live" turns into two absolute paths with the blank between them kept.
        environment.pulse_server.replace(QStringLiteral("@live"), live);
        environment.pulse_server.replace(QStringLiteral("@stale"), stale);
        environment.asound_dir = dir.filePath(QStringLiteral("asound"));
        if (!cards.isEmpty())
            write_file(environment.asound_dir + QStringLiteral("/cards"), cards);
        if (!pcm.isEmpty())
            write_file(environment.asound_dir + QStringLiteral("/pcm"), pcm);
        // Declared outside the branch because it must still be listening when the rule is
        // evaluated at the end.
        QLocalServer runtime_server;
        if (!runtime_socket.isEmpty()) {
            environment.runtime_dir = dir.filePath(QStringLiteral("run"));
            QVERIFY(QDir().mkpath(environment.runtime_dir + QStringLiteral("/pulse")));
            const QString native = environment.runtime_dir + QStringLiteral("/pulse/native");
            if (runtime_socket == QStringLiteral("live"))
                QVERIFY(runtime_server.listen(native));
            else
                QVERIFY(make_stale_socket(native));
        }
        QCOMPARE(CanberraSound::audio_output_present(environment), present);
    }

    // In the name column "@" stands for the temporary folder, filled in by the test. The expected
    // column gives the file as it is spelled on disk.
    void sound_names_are_resolved_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // relative to the test folder, "" = none
        QTest::newRow("bare name") << QStringLiteral("ding.wav") << QStringLiteral("first/ding.wav");
        // The result has to carry the spelling of the disk, "Ring.wav", and not the one asked for.
        QTest::newRow("letter case ignored")
            << QStringLiteral("RING.WAV") << QStringLiteral("second/Ring.wav");
        QTest::newRow("first folder wins")
            << QStringLiteral("both.wav") << QStringLiteral("first/both.wav");
        QTest::newRow("existing path as it is")
            << QStringLiteral("@/elsewhere/own.wav") << QStringLiteral("elsewhere/own.wav");
        QTest::newRow("path with backslashes")
            << QStringLiteral("@\\elsewhere\\own.wav") << QStringLiteral("elsewhere/own.wav");
        // The folder part leads nowhere here, so only the last component, "ding.wav", is searched
        // for in the folders.
        QTest::newRow("old path, shipped name")
            << QStringLiteral("C:\\WINDOWS\\ding.wav") << QStringLiteral("first/ding.wav");
        QTest::newRow("unknown") << QStringLiteral("nothing.wav") << QString();
        QTest::newRow("empty") << QString() << QString();
        // Nothing follows the last separator, so there is no file name left to look for. A search
        // folder itself must not be returned as a match.
        QTest::newRow("folder only") << QStringLiteral("C:\\WINDOWS\\") << QString();
    }
    void sound_names_are_resolved() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        write_file(dir.filePath(QStringLiteral("first/ding.wav")), "RIFF");
        write_file(dir.filePath(QStringLiteral("first/both.wav")), "RIFF");
        write_file(dir.filePath(QStringLiteral("second/both.wav")), "RIFF");
        write_file(dir.filePath(QStringLiteral("second/Ring.wav")), "RIFF");
        write_file(dir.filePath(QStringLiteral("elsewhere/own.wav")), "RIFF");
        name.replace(QLatin1Char('@'), dir.path());
        // The first folder is never created: a missing one must be passed over without ending the
        // search. The order of the other two decides "both.wav", which exists in each.
        const QStringList folders{dir.filePath(QStringLiteral("missing")),
                                  dir.filePath(QStringLiteral("first")),
                                  dir.filePath(QStringLiteral("second"))};
        const QString found = find_sound_file_in(name, folders);
        // An empty expectation is kept apart, since filePath() of an empty name would give the
        // temporary folder instead of "none".
        QCOMPARE(found, expected.isEmpty() ? QString() : dir.filePath(expected));
    }

    void shipped_sounds_are_looked_for_beside_the_program() {
        const QStringList folders = sound_search_dirs();
        const QString app_dir = QCoreApplication::applicationDirPath();
        // Checked before the at() calls below, which need three entries. The order is tested too,
        // as the first folder holding a sound wins.
        QVERIFY(folders.size() >= 3);
        QCOMPARE(folders.at(0), app_dir + QStringLiteral("/sounds"));
        QCOMPARE(folders.at(1), app_dir);
        QVERIFY(folders.at(2).endsWith(QStringLiteral("/share/zandrik/sounds")));
    }
};

// The core application made here is what applicationDirPath() depends on, and no display is
// needed.
QTEST_GUILESS_MAIN(TestCanberraSound)
#include "test_canberra_sound.moc"
