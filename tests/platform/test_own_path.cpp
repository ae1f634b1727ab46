// Walking a path as the kernel does, link by link, and trusting a link only
// when it is the user's: chains, relative links, ".." after a link, a link
// in the middle of the path, loops, and a dangling link of the user's.
#include "platform/own_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zk;

namespace {

constexpr uid_t other_uid = 65534;

// One line of a layout: "d name" a folder, "f name" a file, "l name
// target" a link, "L name target" a link of another user, "F name" a file
// of another user.
bool make(const QString& root, const QString& line) {
    const QStringList parts = line.split(u' ');
    const QByteArray name = QFile::encodeName(root + u'/' + parts.value(1));
    const QString kind = parts.value(0);
    if (kind == u"d")
        return QDir().mkpath(QFile::decodeName(name));
    if (kind == u"f" || kind == u"F") {
        QFile file(QFile::decodeName(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.close();
        return kind == u"f" || ::chown(name.constData(), other_uid, other_uid) == 0;
    }
    QByteArray target = QFile::encodeName(parts.value(2));
    if (target.startsWith("/"))
        target = QFile::encodeName(root) + target;
    if (::symlink(target.constData(), name.constData()) != 0)
        return false;
    return kind == u"l" || ::lchown(name.constData(), other_uid, other_uid) == 0;
}

} // namespace

class TestOwnPath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_path_is_walked_link_by_link_data() {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("trust");
        QTest::addColumn<QString>("end"); // where the walk ends, under the folder
        QTest::addColumn<bool>("through_link");
        const auto row = [](const char* title, std::initializer_list<const char*> lines,
                            const char* path, PathTrust trust, const char* end,
                            bool through_link) {
            QStringList layout;
            for (const char* line : lines)
                layout << QString::fromUtf8(line);
            QTest::newRow(title) << layout << QString::fromUtf8(path) << int(trust)
                                 << QString::fromUtf8(end) << through_link;
        };
        const auto own = PathTrust::Own;
        row("a plain file", {"f a"}, "a", own, "/a", false);
        row("a chain of relative links", {"d x", "f x/real", "l b x/real", "l a b"}, "a", own,
            "/x/real", true);
        row("an absolute link", {"d x", "f x/real", "l a /x/real"}, "a", own, "/x/real", true);
        row("a link in the middle", {"d x/y", "f x/y/real", "l m x/y"}, "m/real", own,
            "/x/y/real", true);
        // ".." after a link leaves the link's target, not the link.
        row("dot-dot after a link", {"d x/y", "f x/real", "l m x/y"}, "m/../real", own,
            "/x/real", true);
        row("a dangling link of the user's", {"d x", "l a x/not-yet"}, "a", PathTrust::Missing,
            "/x/not-yet", true);
        row("a missing folder on the way", {}, "no/such/file", PathTrust::Missing,
            "/no/such/file", false);
        row("a loop", {"l a b", "l b a"}, "a", PathTrust::Failed, "", true);
        row("a file of another user, not through a link", {"F a"}, "a", own, "/a", false);
        row("a link of another user at the end", {"f real", "L a real"}, "a",
            PathTrust::ForeignLink, "/a", true);
        row("a folder link of another user in the middle", {"d x", "f x/real", "L m x"},
            "m/real", PathTrust::ForeignLink, "/m", true);
        row("a chain ending at another user's file", {"F real", "l b real", "l a b"}, "a",
            PathTrust::ForeignTarget, "/real", true);
        row("another user's file behind a folder link of the user's",
            {"d x", "F x/real", "l m x"}, "m/real", PathTrust::ForeignTarget, "/x/real", true);
    }
    void a_path_is_walked_link_by_link() {
        QFETCH(QStringList, layout);
        QFETCH(QString, path);
        QFETCH(int, trust);
        QFETCH(QString, end);
        QFETCH(bool, through_link);
        bool needs_root = false;
        for (const QString& line : layout)
            needs_root = needs_root || line.startsWith(u'L') || line.startsWith(u'F');
        if (needs_root && ::geteuid() != 0)
            QSKIP("another user's file needs root to make");
        QTemporaryDir dir;
        const QString root = QDir(dir.path()).canonicalPath();
        for (const QString& line : layout)
            QVERIFY2(make(root, line), qPrintable(line));
        const OwnPath resolved = resolve_own_path(root + u'/' + path);
        QCOMPARE(int(resolved.trust), trust);
        QCOMPARE(resolved.through_link, through_link);
        if (!end.isEmpty())
            QCOMPARE(resolved.path, root + end);
        if (resolved.trust == PathTrust::Failed)
            QCOMPARE(resolved.error, ELOOP);
        if (trust == int(PathTrust::Own) || trust == int(PathTrust::Missing))
            QVERIFY(refusal_words(resolved).isEmpty());
        else
            QVERIFY(!refusal_words(resolved).isEmpty());
    }

    // The file is made at the end of a dangling link of the user's, which
    // stays a link; emptying waits until the file opened is the one found.
    void a_file_is_made_at_the_end_of_the_users_link() {
        QTemporaryDir dir;
        const QString root = dir.path();
        QVERIFY(make(root, QStringLiteral("d x")));
        QVERIFY(make(root, QStringLiteral("l a x/made")));
        const int fd = open_own_file(root + QStringLiteral("/a"), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "x", 1), ssize_t{1});
        ::close(fd);
        QVERIFY(QFileInfo(root + QStringLiteral("/a")).isSymLink());
        QCOMPARE(QFileInfo(root + QStringLiteral("/x/made")).size(), qint64{1});

        const int again = open_own_file(root + QStringLiteral("/a"), O_WRONLY | O_TRUNC, 0);
        QVERIFY(again >= 0);
        ::close(again);
        QCOMPARE(QFileInfo(root + QStringLiteral("/x/made")).size(), qint64{0});

        // Without O_CREAT nothing is made.
        QVERIFY(make(root, QStringLiteral("l b x/not-made")));
        QString why;
        QCOMPARE(open_own_file(root + QStringLiteral("/b"), O_WRONLY, 0, &why), -1);
        QCOMPARE(errno, ENOENT);
        QVERIFY(!why.isEmpty());
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/x/not-made")));
    }
};

QTEST_GUILESS_MAIN(TestOwnPath)
#include "test_own_path.moc"
