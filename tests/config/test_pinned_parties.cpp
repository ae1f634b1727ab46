// The pinned parties: one pin per party however its host is spelled, the
// pin's changes written through, and a file read as hostile.
#include "config/pinned_parties.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace zk;
Q_DECLARE_METATYPE(zk::PartyAddress)

namespace {

QByteArray key(char c) { return QByteArray(32, c); }

const QDateTime first_day(QDate(2026, 5, 1), QTime(8, 30, 0), Qt::UTC);
const QDateTime later(QDate(2026, 12, 24), QTime(18, 0, 5), Qt::UTC);

PartyAddress kim_by(QStringList names, QStringList addresses = {}) {
    return {QStringLiteral("kim"), names, addresses};
}

QByteArray bytes_of(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void write_file(const QString& path, const QByteArray& data, mode_t mode = 0600) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

QByteArray party_line(const char* user, char key_byte, const char* names, const char* addresses,
                      const char* verified = "unverified") {
    return QByteArray("party ") + user + ' ' + key(key_byte).toHex() + " 2026-05-01T08:30:00Z " +
           verified + ' ' + names + ' ' + addresses + '\n';
}

} // namespace

class TestPinnedParties : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("pinned_parties")); }

private Q_SLOTS:
    void init() {
        QDir().rmdir(path()); // a folder a failed case left in the file's place
        QFile::remove(path());
    }

    void one_pin_however_the_host_is_named_data() {
        QTest::addColumn<PartyAddress>("asked");
        QTest::addColumn<bool>("found");
        // Pinned when kim was called as kim@orbit.example, which has the
        // other name orbit and the addresses 10.0.0.7 and 2001:db8::7.
        QTest::newRow("the name called") << kim_by({QStringLiteral("orbit.example")}) << true;
        QTest::newRow("its other name") << kim_by({QStringLiteral("orbit")}) << true;
        QTest::newRow("another case, final dot") << kim_by({QStringLiteral("ORBIT.Example.")}) << true;
        QTest::newRow("the address alone") << kim_by({}, {QStringLiteral("10.0.0.7")}) << true;
        QTest::newRow("an unknown name, a known address")
            << kim_by({QStringLiteral("orbit.lan")}, {QStringLiteral("10.0.0.7")}) << true;
        QTest::newRow("the v6 address written longer")
            << kim_by({}, {QStringLiteral("2001:DB8:0:0::7")}) << true;
        QTest::newRow("another user at the host")
            << PartyAddress{QStringLiteral("lee"), {QStringLiteral("orbit")}, {}} << false;
        QTest::newRow("the user name in another case")
            << PartyAddress{QStringLiteral("Kim"), {QStringLiteral("orbit")}, {}} << false;
        QTest::newRow("another host") << kim_by({QStringLiteral("comet")}, {QStringLiteral("10.0.0.8")})
                                      << false;
        QTest::newRow("a name that only starts alike") << kim_by({QStringLiteral("orbit.ex")}) << false;
    }
    void one_pin_however_the_host_is_named() {
        QFETCH(PartyAddress, asked);
        QFETCH(bool, found);
        {
            PinnedParties pins(path());
            QCOMPARE(pins.load().status, PinsLoad::Missing);
            QVERIFY(pins.pin_first_key(kim_by({QStringLiteral("orbit.example"), QStringLiteral("orbit")},
                                              {QStringLiteral("10.0.0.7"), QStringLiteral("2001:db8::7")}),
                                       key('a'), first_day));
        }
        // As the next start finds it.
        PinnedParties pins(path());
        QCOMPARE(pins.load().status, PinsLoad::Loaded);
        QCOMPARE(pins.find(asked) >= 0, found);
        QCOMPARE(pins.check(asked, key('a')), found ? PinCheck::Same : PinCheck::New);
        QCOMPARE(pins.check(asked, key('b')), found ? PinCheck::Changed : PinCheck::New);
    }

    void a_pin_learns_the_names_it_was_reached_by() {
        PinnedParties pins(path());
        pins.load();
        QVERIFY(pins.pin_first_key(kim_by({QStringLiteral("orbit")}), key('a'), first_day));
        QCOMPARE(pins.find(kim_by({}, {QStringLiteral("10.0.0.7")})), -1);
        // The same key again, reached by name and address this time.
        QVERIFY(pins.pin_first_key(kim_by({QStringLiteral("orbit")}, {QStringLiteral("10.0.0.7")}),
                                   key('a'), later));
        PinnedParties reread(path());
        reread.load();
        QCOMPARE(reread.list().size(), 1);
        QCOMPARE(reread.find(kim_by({}, {QStringLiteral("10.0.0.7")})), 0);
        // The first sight stays the first.
        QCOMPARE(reread.list().first().first_seen, first_day);
        // A changed key is never pinned over the old one by the first-key step.
        QVERIFY(!pins.pin_first_key(kim_by({QStringLiteral("orbit")}), key('b'), later));
        QCOMPARE(pins.check(kim_by({QStringLiteral("orbit")}), key('a')), PinCheck::Same);
    }

    void trust_verify_and_forget_are_written_through() {
        PinnedParties pins(path());
        pins.load();
        const PartyAddress kim = kim_by({QStringLiteral("orbit")}, {QStringLiteral("10.0.0.7")});
        const PartyAddress lee{QStringLiteral("lee"), {QStringLiteral("comet")}, {}};
        QVERIFY(pins.pin_first_key(kim, key('a'), first_day));
        QVERIFY(pins.pin_first_key(lee, key('c'), first_day));
        QVERIFY(!pins.mark_verified(kim, key('b'))); // not the pinned key
        QVERIFY(pins.mark_verified(kim, key('a')));
        auto reread = [this] {
            PinnedParties p(path());
            p.load();
            return p.list();
        };
        QVERIFY(reread().at(0).verified);
        QVERIFY(pins.trust_new_key(kim, key('b'), later));
        const PinnedParty changed = reread().at(0);
        QCOMPARE(changed.fingerprint, key('b'));
        QCOMPARE(changed.first_seen, later);
        QVERIFY(!changed.verified); // the new key was never compared
        QCOMPARE(changed.label(), QStringLiteral("kim@orbit"));
        QVERIFY(pins.forget(pins.find(kim)));
        QCOMPARE(reread().size(), 1);
        QCOMPARE(reread().at(0).user, QStringLiteral("lee"));
        QVERIFY(!pins.forget(5));
        QCOMPARE(QFileInfo(path()).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ReadUser | QFile::WriteUser),
                 QFileDevice::Permissions());
    }

    void a_change_that_cannot_be_written_changes_nothing_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("forget") << 0;
        QTest::newRow("mark as verified") << 1;
        QTest::newRow("unmark as verified") << 2;
    }
    void a_change_that_cannot_be_written_changes_nothing() {
        QFETCH(int, change);
        PinnedParties pins(path());
        pins.load();
        QVERIFY(pins.pin_first_key(kim_by({QStringLiteral("orbit")}), key('a'), first_day));
        QVERIFY(pins.pin_first_key({QStringLiteral("lee"), {QStringLiteral("comet")}, {}},
                                   key('c'), first_day));
        QVERIFY(pins.set_verified(1, true));
        const QByteArray before = PinnedParties::serialize(pins.list());
        // A folder where the file was: no write can replace it.
        QVERIFY(QFile::remove(path()));
        QVERIFY(QDir().mkdir(path()));
        bool done = true;
        switch (change) {
        case 0: done = pins.forget(0); break;
        case 1: done = pins.set_verified(0, true); break;
        case 2: done = pins.set_verified(1, false); break;
        }
        QVERIFY(!done);
        QVERIFY(!pins.error().isEmpty());
        QCOMPARE(PinnedParties::serialize(pins.list()), before);
    }

    void a_hostile_file_is_read_safely_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QStringList>("rejected");
        const QByteArray head = "zandrik-pins 1\n";
        const QByteArray kim = party_line("kim", 'a', "orbit", "10.0.0.7");
        const QByteArray lee = party_line("lee", 'c', "comet", "-", "verified");
        auto row = [](const char* name, const QByteArray& text, int status, QStringList users,
                      QStringList rejected = {}) {
            QTest::newRow(name) << text << status << users << rejected;
        };
        const QStringList both{QStringLiteral("kim"), QStringLiteral("lee")};
        row("two parties", head + kim + lee, PinsLoad::Loaded, both);
        row("comments, blank and CRLF lines", "# mine\r\n" + head + "\r\n" + kim.chopped(1) + "\r\n" + lee,
            PinsLoad::Loaded, both);
        row("an encoded user name", head + party_line("k%C3%BCm", 'a', "orbit", "-"),
            PinsLoad::Loaded, {QStringLiteral("küm")});
        row("no version line", kim + lee, PinsLoad::Refused, {});
        row("a newer version", "zandrik-pins 2\n" + kim, PinsLoad::Refused, {});
        row("another file", "[Zandrik]\nusernames=bob:\n", PinsLoad::Refused, {});
        row("empty", "", PinsLoad::Loaded, {});
        row("a short line", head + "party kim\n" + lee, PinsLoad::Loaded, {QStringLiteral("lee")},
            {QStringLiteral("line 2: not a party line")});
        row("a field too many", head + kim.chopped(1) + " extra\n" + lee, PinsLoad::Loaded,
            {QStringLiteral("lee")}, {QStringLiteral("line 2: not a party line")});
        row("a short fingerprint", head + QByteArray(kim).replace(key('a').toHex(), "abcd") + lee,
            PinsLoad::Loaded, {QStringLiteral("lee")},
            {QStringLiteral("line 2: a malformed fingerprint")});
        row("a fingerprint not in hex",
            head + QByteArray(kim).replace(key('a').toHex(), QByteArray(64, 'g')) + lee,
            PinsLoad::Loaded, {QStringLiteral("lee")},
            {QStringLiteral("line 2: a malformed fingerprint")});
        row("a time that is none", head + QByteArray(kim).replace("2026-05-01T08:30:00Z", "yesterday") + lee,
            PinsLoad::Loaded, {QStringLiteral("lee")}, {QStringLiteral("line 2: a malformed time")});
        row("a mark that is neither", head + QByteArray(kim).replace("unverified", "maybe") + lee,
            PinsLoad::Loaded, {QStringLiteral("lee")},
            {QStringLiteral("line 2: neither verified nor unverified")});
        row("a user with a blank", head + party_line("k%20m", 'a', "orbit", "-") + lee,
            PinsLoad::Loaded, {QStringLiteral("lee")}, {QStringLiteral("line 2: a malformed user name")});
        row("a user with a control", head + party_line("k%1Bm", 'a', "orbit", "-") + lee,
            PinsLoad::Loaded, {QStringLiteral("lee")}, {QStringLiteral("line 2: a malformed user name")});
        row("a user of 65 bytes", head + party_line(QByteArray(65, 'u'), 'a', "orbit", "-") + lee,
            PinsLoad::Loaded, {QStringLiteral("lee")}, {QStringLiteral("line 2: a malformed user name")});
        row("a host name with a markup", head + party_line("kim", 'a', "<b>orbit</b>", "-") + lee,
            PinsLoad::Loaded, {QStringLiteral("lee")}, {QStringLiteral("line 2: a malformed host name")});
        row("an address that is none", head + party_line("kim", 'a', "orbit", "10.0.0.300") + lee,
            PinsLoad::Loaded, {QStringLiteral("lee")}, {QStringLiteral("line 2: a malformed address")});
        row("nine host names",
            head + party_line("kim", 'a', "a1,a2,a3,a4,a5,a6,a7,a8,a9", "-") + lee, PinsLoad::Loaded,
            {QStringLiteral("lee")}, {QStringLiteral("line 2: more than 8 host names")});
        row("no host at all", head + party_line("kim", 'a', "-", "-") + lee, PinsLoad::Loaded,
            {QStringLiteral("lee")}, {QStringLiteral("line 2: no host name and no address")});
        row("the same party twice", head + kim + party_line("kim", 'b', "orbit.lan", "10.0.0.7"),
            PinsLoad::Loaded, {QStringLiteral("kim")},
            {QStringLiteral("line 3: the same party as an earlier line")});
        row("a line of 5000 bytes", head + "party " + QByteArray(5000, 'x') + '\n' + lee,
            PinsLoad::Loaded, {QStringLiteral("lee")},
            {QStringLiteral("line 2: longer than 4096 bytes")});
        row("binary bytes", head + QByteArray("\x00\xff\x01party\x00kim\n", 13) + lee,
            PinsLoad::Loaded, {QStringLiteral("lee")}, {QStringLiteral("line 2: not a party line")});
        QByteArray thousand_and_one = head;
        QStringList first_thousand;
        for (int i = 0; i < 1001; ++i) {
            const QByteArray user = "u" + QByteArray::number(i);
            thousand_and_one += party_line(user.constData(), 'a', "orbit", "-");
            if (i < 1000)
                first_thousand.append(QString::fromLatin1(user));
        }
        row("1001 parties", thousand_and_one, PinsLoad::Loaded, first_thousand,
            {QStringLiteral("line 1002: more than 1000 parties")});
        row("larger than 1 MiB", head + QByteArray(1024 * 1024, '#'), PinsLoad::Refused, {});
    }
    void a_hostile_file_is_read_safely() {
        QFETCH(QByteArray, text);
        QFETCH(int, status);
        QFETCH(QStringList, users);
        QFETCH(QStringList, rejected);
        write_file(path(), text);
        PinnedParties pins(path());
        const PinsLoad report = pins.load();
        QCOMPARE(static_cast<int>(report.status), status);
        QStringList loaded;
        for (const PinnedParty& pin : pins.list())
            loaded.append(pin.user);
        QCOMPARE(loaded, users);
        QCOMPARE(report.rejected, rejected);
        if (status == PinsLoad::Refused) {
            QVERIFY2(report.problem.contains(path()), qPrintable(report.problem));
            // A file it cannot use is never written over.
            QVERIFY(!pins.pin_first_key(kim_by({QStringLiteral("orbit")}), key('z'), later));
            QCOMPARE(bytes_of(path()), text);
        }
    }

    void files_it_must_not_trust_are_left_alone_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("a link") << QStringLiteral("link") << QStringLiteral("a link");
        QTest::newRow("others may change it") << QStringLiteral("0646") << QStringLiteral("other users can change it");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("not an ordinary file");
    }
    void files_it_must_not_trust_are_left_alone() {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        const QByteArray good = "zandrik-pins 1\n" + party_line("kim", 'a', "orbit", "-");
        const QString target = dir.filePath(QStringLiteral("elsewhere"));
        QFile::remove(target);
        QDir().rmdir(path());
        if (kind == QLatin1String("link")) {
            write_file(target, good);
            QVERIFY(QFile::link(target, path()));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path()));
        } else {
            write_file(path(), good, 0646);
        }
        PinnedParties pins(path());
        const PinsLoad report = pins.load();
        QCOMPARE(report.status, PinsLoad::Refused);
        QVERIFY2(report.problem.contains(words), qPrintable(report.problem));
        QVERIFY(pins.list().isEmpty());
        QVERIFY(!pins.pin_first_key(kim_by({QStringLiteral("orbit")}), key('z'), later));
        if (kind == QLatin1String("link")) {
            QVERIFY(QFileInfo(path()).isSymLink());
            QCOMPARE(bytes_of(target), good);
        }
        QFile::remove(path());
        QDir().rmdir(path());
    }
};

QTEST_GUILESS_MAIN(TestPinnedParties)
#include "test_pinned_parties.moc"
