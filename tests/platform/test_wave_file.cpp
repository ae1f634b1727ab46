// The wave-file check: what the sound library can play passes, anything
// else is named with its reason.
#include "platform/wave_file.h"
#include "support/wave_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace zk;
using namespace zk::test;

// Builds wave files in memory, writes them to a temporary directory and compares the text
// wave_file_problem returns; an empty text means that the file can be played. The data rows all go
// through one file name, sound.wav, while the unreadable file has a name of its own. The directory
// belongs to the test object and goes with it.
class TestWaveFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void files_are_judged_by_their_header_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        QTest::newRow("16-bit mono") << wave_image({}) << "";
        // The values are format tag, channels, sample rate, bits per sample, amount of sound data
        // and chunks to put before the format.
        QTest::newRow("8-bit stereo") << wave_image({1, 2, 22050, 8, 16, {}}) << "";
        // A list chunk of odd size, with its pad byte, before the format.
        QTest::newRow("chunk before the format")
            << wave_image({1, 1, 8000, 16, 16, "LIST" + little(3, 4) + "abc" + QByteArray(1, '\0')})
            << "";
        QTest::newRow("24 bits") << wave_image({1, 1, 8000, 24, 16, {}})
                                 << "it has 24 bits per sample (only 8 and 16 play)";
        QTest::newRow("compressed") << wave_image({2, 1, 8000, 4, 16, {}})
                                    << "its sound is compressed (only plain PCM wave files play)";
        QTest::newRow("float") << wave_image({3, 1, 8000, 32, 16, {}})
                               << "its sound is compressed (only plain PCM wave files play)";
        QTest::newRow("no channels") << wave_image({1, 0, 8000, 16, 16, {}})
                                     << "its format header is damaged";
        QTest::newRow("no samples") << wave_image({1, 1, 8000, 16, 0, {}}) << "it holds no sound";
        QTest::newRow("text") << QByteArray("not a sound at all") << "it is not a wave file";
        QTest::newRow("empty") << QByteArray() << "it is not a wave file";
        // Twelve bytes hold just the RIFF and WAVE marks with the size between them, so the file
        // is known as a wave file but has no chunks.
        QTest::newRow("header only") << wave_image({}).left(12) << "its format header is missing";
        // After those 12 bytes and the 8 of the chunk's own header, only 10 of the format's 16
        // bytes are left.
        QTest::newRow("cut in the format") << wave_image({}).left(30) << "its format header is damaged";
        QByteArray no_format = wave_image({});
        // The new name is as long as the old one, so every later offset stays right and the chunk
        // is passed over as an unknown one.
        no_format.replace("fmt ", "junk");
        QTest::newRow("data before any format") << no_format << "its format header is missing";
    }
    void files_are_judged_by_their_header() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        const QString path = dir.filePath(QStringLiteral("sound.wav"));
        QVERIFY(write_file(path, bytes));
        QCOMPARE(wave_file_problem(path), problem);
    }

    void missing_and_odd_paths_are_named() {
        QCOMPARE(wave_file_problem(dir.filePath(QStringLiteral("none.wav"))),
                 QStringLiteral("the file does not exist"));
        // The directory exists, so this is a different answer from that for a missing path.
        QCOMPARE(wave_file_problem(dir.path()), QStringLiteral("it is not a file"));
    }

    void unreadable_files_are_named() {
        const QString locked = dir.filePath(QStringLiteral("locked.wav"));
        QVERIFY(write_file(locked, wave_image({})));
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        // Permissions do not bind root, so the test first tries to open the file and skips if that
        // works.
        if (QFile(locked).open(QIODevice::ReadOnly))
            QSKIP("root reads every file");
        QVERIFY(wave_file_problem(locked).startsWith(QLatin1String("the file cannot be read")));
    }
};

QTEST_GUILESS_MAIN(TestWaveFile)
#include "test_wave_file.moc"
