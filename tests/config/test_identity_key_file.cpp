// The identity key file: made once, private, read back the same; a file
// that is there but unusable is reported and left exactly as it was.
#include "config/identity_key_file.h"
#include "config/private_file.h"
#include "platform/log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace zk;
Q_DECLARE_METATYPE(zk::IdentityStatus)

namespace {

// Key files as "openssl genpkey" writes them: Ed25519, and two of other
// types, which are not ours to use.
const QByteArray OPENSSL_KEY = "-----BEGIN PRIVATE KEY-----\n"
                               "MC4CAQAwBQYDK2VwBCIEIGJuY57wcx9Lp5aHZScfI9mt3ic5ptdys2YA0KmAoMG1\n"
                               "-----END PRIVATE KEY-----\n";
const QByteArray P256_KEY = "-----BEGIN PRIVATE KEY-----\n"
                            "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgfWnPUl0l0et8Oyts\n"
                            "pVOZcRHdBJaSLLAPdUmKtW5e/jOhRANCAASSfLNq5rUyLUrQiO2wgjDxefCluHds\n"
                            "DECI0nSEt6EevwquDMT+mpPH9+JV8Pm3ARZhiWl8AteumrV6akVyTNyF\n"
                            "-----END PRIVATE KEY-----\n";
const QByteArray ED448_KEY = "-----BEGIN PRIVATE KEY-----\n"
                             "MEcCAQAwBQYDK2VxBDsEOQbXG42ITuPUdV0HoI9fCYUwjx0Kdu+JrCn8Pc5oBkEW\n"
                             "4kHAydvqvq7uIV+iJFXu6oHVTWkP8nmy/Q==\n"
                             "-----END PRIVATE KEY-----\n";

mode_t mode_of(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

QByteArray bytes_of(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void write_file(const QString& path, const QByteArray& data, mode_t mode) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

class TestIdentityKeyFile : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString key_path() const { return dir.filePath(QStringLiteral("zandrik/identity_key")); }

private Q_SLOTS:
    void init() {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }

    void made_once_private_and_read_back() {
        const IdentityKeyFile file(key_path());
        const IdentityKey made = file.load_or_create();
        QCOMPARE(made.status, IdentityStatus::Created);
        QVERIFY(made.problem.isEmpty());
        // The folder did not exist: it is made private too.
        QCOMPARE(mode_of(dir.filePath(QStringLiteral("zandrik"))) & 07777, mode_t(0700));
        QVERIFY(S_ISREG(mode_of(key_path())));
        QCOMPARE(mode_of(key_path()) & 07777, mode_t(0600));
        const IdentityKey again = file.load_or_create();
        QCOMPARE(again.status, IdentityStatus::Loaded);
        QVERIFY(again.seed.bytes() == made.seed.bytes());
        QVERIFY(made.seed.bytes() != IdentitySeed().bytes());
        // The temporary file went with the rename.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("zandrik"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("identity_key")});
    }

    void two_accounts_get_different_keys() {
        const IdentityKey a = IdentityKeyFile(dir.filePath(QStringLiteral("a"))).load_or_create();
        const IdentityKey b = IdentityKeyFile(dir.filePath(QStringLiteral("b"))).load_or_create();
        QVERIFY(a.usable() && b.usable());
        QVERIFY(a.seed.bytes() != b.seed.bytes());
    }

    void reads_the_standard_form() {
        QDir().mkpath(dir.filePath(QStringLiteral("zandrik")));
        write_file(key_path(), OPENSSL_KEY, 0600);
        const IdentityKey key = IdentityKeyFile(key_path()).load_or_create();
        QCOMPARE(key.status, IdentityStatus::Loaded);
        // And writes it back in the same form.
        QCOMPARE(IdentityKeyFile::encode(key.seed), OPENSSL_KEY);
    }

    void unusable_files_are_reported_and_left_alone_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<IdentityStatus>("status");
        QTest::addColumn<QString>("words");
        auto row = [](const char* name, const char* kind, const QByteArray& content, int mode,
                      IdentityStatus status, const char* words) {
            QTest::newRow(name) << QString::fromLatin1(kind) << content << mode << status
                                << QString::fromLatin1(words);
        };
        row("garbage", "file", "not a key at all\n", 0600, IdentityStatus::Corrupt,
            "does not hold a key");
        row("empty", "file", "", 0600, IdentityStatus::Corrupt, "does not hold a key");
        row("cut short", "file", OPENSSL_KEY.left(60), 0600, IdentityStatus::Corrupt,
            "does not hold a key");
        row("broken base64", "file", QByteArray(OPENSSL_KEY).replace("MC4C", "M!4C"), 0600,
            IdentityStatus::Corrupt, "does not hold a key");
        row("a P-256 key", "file", P256_KEY, 0600, IdentityStatus::Corrupt,
            "does not hold a key");
        row("an Ed448 key", "file", ED448_KEY, 0600, IdentityStatus::Corrupt,
            "does not hold a key");
        row("readable by others", "file", OPENSSL_KEY, 0644, IdentityStatus::OpenToOthers,
            "can be read or changed by other users");
        row("readable by the group", "file", OPENSSL_KEY, 0640, IdentityStatus::OpenToOthers,
            "can be read or changed by other users");
        row("too large", "file", QByteArray(100 * 1024, 'A'), 0600, IdentityStatus::TooLarge,
            "far too large");
        row("a link to a key", "link", OPENSSL_KEY, 0600, IdentityStatus::Link, "is a link");
        row("a link to nowhere", "dangling", QByteArray(), 0600, IdentityStatus::Link, "is a link");
        row("a folder", "folder", QByteArray(), 0700, IdentityStatus::NotRegular,
            "not an ordinary file");
        row("a pipe", "fifo", QByteArray(), 0600, IdentityStatus::NotRegular,
            "not an ordinary file");
        row("another user's", "foreign", OPENSSL_KEY, 0600, IdentityStatus::NotOwned,
            "belongs to another user");
        row("unreadable", "file", OPENSSL_KEY, 0000, IdentityStatus::Unreadable, "cannot be read");
    }
    void unusable_files_are_reported_and_left_alone() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(IdentityStatus, status);
        QFETCH(QString, words);
        if (status == IdentityStatus::Unreadable && ::geteuid() == 0)
            QSKIP("the superuser reads any file");
        QDir().mkpath(dir.filePath(QStringLiteral("zandrik")));
        const QByteArray name = QFile::encodeName(key_path());
        const QString target = dir.filePath(QStringLiteral("elsewhere"));
        if (kind == QLatin1String("file") || kind == QLatin1String("foreign")) {
            write_file(key_path(), content, static_cast<mode_t>(mode));
            if (kind == QLatin1String("foreign")) {
                if (::geteuid() != 0)
                    QSKIP("only the superuser can give a file away");
                QCOMPARE(::chown(name.constData(), 12345, 12345), 0);
            }
        } else if (kind == QLatin1String("link")) {
            write_file(target, content, static_cast<mode_t>(mode));
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
        } else if (kind == QLatin1String("dangling")) {
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(key_path()));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(name.constData(), static_cast<mode_t>(mode)), 0);
        }
        const mode_t mode_before = mode_of(key_path());
        const QByteArray before = QFileInfo(key_path()).isFile() ? bytes_of(key_path()) : QByteArray();

        const IdentityKey key = IdentityKeyFile(key_path()).load_or_create();
        QCOMPARE(key.status, status);
        QVERIFY(!key.usable());
        QVERIFY2(key.problem.contains(words), qPrintable(key.problem));
        QVERIFY2(key.problem.contains(key_path()), qPrintable(key.problem));
        QVERIFY(key.problem.contains(QLatin1String("not encrypted")));

        // Nothing was replaced, followed or made.
        QCOMPARE(mode_of(key_path()), mode_before);
        if (QFileInfo(key_path()).isFile() && !QFileInfo(key_path()).isSymLink())
            QCOMPARE(bytes_of(key_path()), before);
        if (kind == QLatin1String("dangling"))
            QVERIFY(!QFileInfo::exists(target));
        if (kind == QLatin1String("link"))
            QCOMPARE(bytes_of(target), content);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("zandrik")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{QStringLiteral("identity_key")});
    }

    void a_file_that_appears_is_never_replaced() {
        // What a second instance making its key at the same moment meets.
        QDir().mkpath(dir.filePath(QStringLiteral("zandrik")));
        write_file(key_path(), OPENSSL_KEY, 0600);
        QString why;
        QCOMPARE(write_private_file(key_path(), "other", false, &why), PrivateWrite::Exists);
        QCOMPARE(bytes_of(key_path()), OPENSSL_KEY);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("zandrik"))).entryList(QDir::Files).size(), 1);
    }

    void no_key_material_in_the_log() {
        const QString log_path = dir.filePath(QStringLiteral("zandrik.log"));
        log_level = LOG_TRACE;
        QVERIFY(open_log(log_path, true));
        const IdentityKeyFile file(key_path());
        const IdentityKey made = file.load_or_create();
        const IdentityKey loaded = file.load_or_create();
        // A broken file is reported in the log without its content.
        QByteArray broken = bytes_of(key_path());
        broken.insert(40, '!');
        write_file(key_path(), broken, 0600);
        const IdentityKey corrupt = file.load_or_create();
        close_log();
        log_level = 0;
        QVERIFY(made.usable() && loaded.usable() && !corrupt.usable());
        const QByteArray log = bytes_of(log_path);
        QVERIFY(log.contains("identity key"));
        QVERIFY(log.contains("does not hold a key"));
        const QByteArray seed(reinterpret_cast<const char*>(made.seed.bytes().data()), 32);
        for (const QByteArray& form : {seed.toHex(), seed.toBase64(), seed.left(12).toBase64(),
                                       IdentityKeyFile::encode(made.seed).split('\n').value(1)})
            QVERIFY(!log.contains(form));
    }
};

QTEST_GUILESS_MAIN(TestIdentityKeyFile)
#include "test_identity_key_file.moc"
