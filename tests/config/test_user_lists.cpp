// The two user lists: parsing and saving the stored values, and the rules
// that add, move and search entries.
#include "config/hot_list.h"
#include "config/load_settings.h"
#include "config/local_user_list.h"
#include "config/settings.h"
#include "platform/profile_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zk;

namespace {

// "name/flag" of every entry, joined by "|".
QString describe(const ProfileList& list) {
    // The flag is shown next to the name because the parsers set it: the local list marks its
    // first entry, the hot list follows the stored letter.
    QStringList parts;
    for (int i = 0; i < list.count(); ++i)
        parts << QStringLiteral("%1/%2").arg(list.at(i).name).arg(list.at(i).flag);
    return parts.join(QLatin1Char('|'));
}

// Lets a table row spell a list as plain literals and turns them into the QStringList that the
// column type requires.
QStringList strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// For tests that are about order and membership alone, where the flags would be noise.
QString names(const ProfileList& list) {
    QStringList parts;
    for (int i = 0; i < list.count(); ++i)
        parts << list.at(i).name;
    return parts.join(QLatin1Char('|'));
}

} // namespace

// The tests use two kinds of lists: local objects for pure parsing, and the global hotlist and
// local_users for the functions that change and save them. Several tests take the mere existence
// of the settings file as proof of a save, so nothing may create it beforehand.
class TestUserLists : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;

    QString stored(const QString& key) {
        // The default shows that a key was never written, which an empty result could not.
        return get_profile_string(settings_section, key, QStringLiteral("<absent>"), 2000, ini_file);
    }
    QByteArray file_bytes() {
        QFile file(ini_file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Appends directly, without the rules of add_to_hotlist and without saving, so the file still
    // doesn't exist when the function under test is called. New entries start with flag 0.
    void fill_hotlist(const QStringList& addresses) {
        for (const QString& address : addresses)
            hotlist.append(std::make_unique<ListEntry>(address));
    }
    void fill_locals(const QStringList& list) {
        for (const QString& name : list)
            local_users.append(std::make_unique<ListEntry>(name));
    }

private Q_SLOTS:
    void init() {
        reset_config_state();
        // Set after the reset, which puts the default file name back. Removing the old file
        // matters because tests check whether it exists.
        ini_file = dir.filePath(QStringLiteral("zandrik.ini"));
        QFile::remove(ini_file);
    }
    void cleanup() { reset_config_state(); }

    void parses_usernames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The first entry gets flag 1 and the others 0, whatever the text says. The final colon is
        // optional.
        QTest::newRow("three ended by colon") << "alice:bob:carol:" << "alice/1|bob/0|carol/0";
        QTest::newRow("without final colon") << "alice:bob:carol" << "alice/1|bob/0|carol/0";
        QTest::newRow("empty") << "" << "";
        // Each colon ends a name, even an empty one, so two colons give two empty entries.
        QTest::newRow("two empty names") << "::" << "/1|/0";
        QTest::newRow("leading colon") << ":alice" << "/1|alice/0";
        // A semicolon ends the name, and the two characters after the letter's start, "T" and ":",
        // are stepped over.
        QTest::newRow("flag letter skipped") << "bob;T:alice:" << "bob/1|alice/0";
        // The second character is skipped unseen: after "bob;" both "T" and "a" are dropped, and
        // the next name begins at "lice".
        QTest::newRow("flag letter without colon") << "bob;Talice" << "bob/1|lice/0";
        // The value may end right at the semicolon or one character after it; the skip must then
        // stop at the end of the text.
        QTest::newRow("semicolon last") << "bob;" << "bob/1";
        QTest::newRow("semicolon next to last") << "bob;T" << "bob/1";
    }
    void parses_usernames() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        LocalUserList list;
        list.Parse(text);
        QCOMPARE(describe(list), expected);
        // A freshly parsed entry knows no terminal yet and holds just the placeholder "Any".
        for (int i = 0; i < list.count(); ++i)
            QCOMPARE(list.at(i).ttys, QStringList{QStringLiteral("Any")});
    }

    void parses_hotlist_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two") << "a@h;T:b@h;F:" << "a@h/1|b@h/0";
        // An address is completed by its semicolon, so trailing text without one is dropped. Local
        // names differ: there the last one counts without a separator.
        QTest::newRow("last without flag is lost") << "a@h;T:b@h" << "a@h/1";
        // The flag is the capital letter T exactly; a lower-case t counts as not set.
        QTest::newRow("lower-case t") << "a@h;t:" << "a@h/0";
        QTest::newRow("empty") << "" << "";
        // A bracket also ends an address. The two characters after it are skipped, here "12", the
        // flag is 0, and "b@h" starts the next entry.
        QTest::newRow("old bracket form") << "a@h[12b@h;T:" << "a@h/0|b@h/1";
        QTest::newRow("semicolon last") << "a@h;" << "a@h/0";
        QTest::newRow("flag last") << "a@h;T" << "a@h/1";
        QTest::newRow("bracket last") << "a@h[" << "a@h/0";
        QTest::newRow("bracket next to last") << "a@h[x" << "a@h/0";
        QTest::newRow("empty address") << ";F:" << "/0";
    }
    void parses_hotlist() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        HotList list;
        list.Parse(text);
        QCOMPARE(describe(list), expected);
    }

    void long_lists_come_back_whole() {
        // 70 addresses of 30 characters: past 1999 characters, and all kept.
        QString value;
        for (int i = 0; i < 70; ++i)
            value += QStringLiteral("user%1@host1.example.com.au;F:").arg(i, 2, 10, QLatin1Char('0'));
        // Guards the test itself: 27 characters of address and 3 of ";F:" make 30, and 70 of them
        // make 2100, more than a 2000-character buffer would hold.
        QCOMPARE(value.size(), 70 * 30);
        QVERIFY(write_profile_string(settings_section, HOTLIST_KEY, value, ini_file));
        // Load has to replace the contents; if it appended, the count would be 71.
        hotlist.append(std::make_unique<ListEntry>(QStringLiteral("old@entry")));
        hotlist.Load();
        QCOMPARE(hotlist.count(), 70);
        QCOMPARE(hotlist.at(69).name, QStringLiteral("user69@host1.example.com.au"));

        // 2100 characters without a colon form a single name, so a cut anywhere would show in its
        // length.
        QVERIFY(write_profile_string(settings_section, LOCAL_USERS_KEY, QString(2100, QLatin1Char('x')),
                                     ini_file));
        local_users.Load();
        QCOMPARE(local_users.count(), 1);
        QCOMPARE(local_users.at(0).name.size(), 2100);
    }

    void saves_hotlist_with_flags_and_its_own_keys() {
        settings.update_hotlist = false;
        settings.auto_hotlist = true;
        fill_hotlist({QStringLiteral("a@h"), QStringLiteral("b@h")});
        // Set by hand to get one entry of each kind: flag 1 is stored as T, flag 0 as F.
        hotlist.at(0).flag = 1;
        QVERIFY(hotlist.Save());
        QCOMPARE(stored(HOTLIST_KEY), QStringLiteral("a@h;T:b@h;F:"));
        QCOMPARE(stored(QStringLiteral("update-hotlist")), QStringLiteral("No"));
        QCOMPARE(stored(QStringLiteral("auto-hotlist")), QStringLiteral("Yes"));
        // Saving one list must leave the keys of the other alone, flags included.
        QCOMPARE(stored(QStringLiteral("update-locals")), QStringLiteral("<absent>"));
        QCOMPARE(stored(LOCAL_USERS_KEY), QStringLiteral("<absent>"));
        // A second save writes the same keys again and keeps the list's key.
        const QByteArray once = file_bytes();
        QVERIFY(hotlist.Save());
        QCOMPARE(file_bytes(), once);
        QCOMPARE(hotlist.key(), HOTLIST_KEY);
    }

    void saves_local_users_without_flags() {
        settings.auto_locals = false;
        // Parsing gives alice flag 1, but the stored form of local names has no flags. It does
        // gain the final colon that the input lacked.
        local_users.Parse(QStringLiteral("alice:bob"));
        QVERIFY(local_users.Save());
        QCOMPARE(file_bytes(), QByteArray("[Zandrik]\nusernames=alice:bob:\nupdate-locals=Yes\n"
                                          "auto-locals=No\n"));
    }

    void saves_empty_list_as_empty_value() {
        QVERIFY(local_users.Save());
        // An empty list is written as a key with an empty value. If the key were left out, the
        // result would be "<absent>".
        QCOMPARE(stored(LOCAL_USERS_KEY), QString());
    }

    void copy_is_deep_and_takes_the_key() {
        hotlist.Parse(QStringLiteral("a@h;T:b@h;F:"));
        hotlist.at(0).PromoteTty(QStringLiteral("pts/3"));
        ProfileList working;
        // The target is a plain ProfileList, which takes over the key along with the entries.
        // Having copies of its own, it can be edited while hotlist stays as it was.
        working.CopyFrom(hotlist);
        QCOMPARE(working.key(), HOTLIST_KEY);
        QCOMPARE(describe(working), describe(hotlist));
        QCOMPARE(working.at(0).ttys, (QStringList{QStringLiteral("pts/3"), QStringLiteral("Any")}));
        working.at(0).name = QStringLiteral("changed@h");
        working.remove(1);
        // Neither the rename nor the removal has reached the original.
        QCOMPARE(describe(hotlist), QStringLiteral("a@h/1|b@h/0"));
        // The copy saves like the list it came from.
        QVERIFY(working.Save());
        QCOMPARE(stored(HOTLIST_KEY), QStringLiteral("changed@h;T:"));
    }

    void promotes_terminals_data() {
        QTest::addColumn<QStringList>("uses");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("new terminal in front") << strings({"pts/1"}) << strings({"pts/1", "Any"});
        // From "Any", tty1 and then pts/2 go in front. TTY1 matches tty1 without regard to case,
        // so the old entry goes and the new spelling comes first, which leaves TTY1, pts/2, Any.
        QTest::newRow("same terminal once, latest case")
            << strings({"tty1", "pts/2", "TTY1"}) << strings({"TTY1", "pts/2", "Any"});
        // The placeholder obeys the same rule: it is replaced by the latest spelling instead of
        // being listed twice.
        QTest::newRow("any in other case") << strings({"ANY"}) << strings({"ANY"});
    }
    void promotes_terminals() {
        QFETCH(QStringList, uses);
        QFETCH(QStringList, expected);
        ListEntry entry(QStringLiteral("a@h"));
        for (const QString& tty : uses)
            entry.PromoteTty(tty);
        QCOMPARE(entry.ttys, expected);
    }

    void checks_entries_data() {
        QTest::addColumn<bool>("address");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fine");
        QTest::newRow("plain name") << false << "alice" << true;
        QTest::newRow("name with colon") << false << "ali:ce" << false;
        QTest::newRow("name with semicolon") << false << "ali;ce" << false;
        // A bracket is fine in a local name but refused in an address, because the hot list parser
        // ends an address there.
        QTest::newRow("name with bracket") << false << "ali[ce" << true;
        QTest::newRow("name with newline") << false << "ali\nce" << false;
        QTest::newRow("address") << true << "bob@host" << true;
        // The colons of an IPv6 address are allowed because a stored address ends at its
        // semicolon. In a local name the colon is the separator.
        QTest::newRow("address with colon") << true << "bob@::1" << true;
        QTest::newRow("address with semicolon") << true << "bob;x@host" << false;
        QTest::newRow("address with bracket") << true << "bob@[host]" << false;
        QTest::newRow("address with leading blank") << true << " bob@host" << false;
    }
    void checks_entries() {
        QFETCH(bool, address);
        QFETCH(QString, text);
        QFETCH(bool, fine);
        const QString problem = address ? check_hotlist_address(text) : check_local_user_name(text);
        // The checks return a message for the user, and an empty one means the text can be stored.
        QCOMPARE(problem.isEmpty(), fine);
    }

    void add_to_hotlist_rules_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("lookup");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("saved");
        const QStringList two = strings({"a@h", "bob@host"});
        // An address is found without regard to case. With updating off a known address changes
        // nothing, so no file is written.
        QTest::newRow("present, update off: nothing")
            << two << false << false << "BOB@HOST" << "a@h|bob@host" << false;
        // The entry moves but keeps its stored spelling, bob@host, not the one just typed.
        QTest::newRow("present, update on: to the front")
            << two << true << false << "Bob@Host" << "bob@host|a@h" << true;
        QTest::newRow("new, update on: in front")
            << two << true << false << "c@h" << "c@h|a@h|bob@host" << true;
        // With updating off a new address is still added and saved, but at the end, where it
        // doesn't disturb the user's order.
        QTest::newRow("new, update off: at the end")
            << two << false << false << "c@h" << "a@h|bob@host|c@h" << true;
        QTest::newRow("look-up outstanding: nothing")
            << two << true << true << "c@h" << "a@h|bob@host" << false;
        QTest::newRow("address that cannot be stored: refused")
            << two << true << false << "c;T@h" << "a@h|bob@host" << false;
    }
    void add_to_hotlist_rules() {
        QFETCH(QStringList, before);
        QFETCH(bool, update);
        QFETCH(bool, lookup);
        QFETCH(QString, address);
        QFETCH(QString, after);
        QFETCH(bool, saved);
        settings.update_hotlist = update;
        fill_hotlist(before);
        const QString problem = add_to_hotlist(address, QStringLiteral("pts/4"), lookup);
        // An unfinished look-up leaves the list alone without being an error; just the address
        // that can't be stored brings a message.
        QCOMPARE(problem.isEmpty(), !address.contains(QLatin1Char(';')));
        QCOMPARE(names(hotlist), after);
        QCOMPARE(QFile::exists(ini_file), saved);
        if (saved)
            QCOMPARE(stored(HOTLIST_KEY), hotlist.stored_text());
        const int added = hotlist.find(address);
        // Checked for a newly added entry alone: it starts with the terminal it was used with,
        // followed by the placeholder.
        if (added >= 0 && !before.contains(address, Qt::CaseInsensitive))
            QCOMPARE(hotlist.at(added).ttys, (QStringList{QStringLiteral("pts/4"), QStringLiteral("Any")}));
    }

    void hotlist_grows_to_51_entries() {
        QStringList addresses;
        for (int i = 0; i < 51; ++i)
            addresses << QStringLiteral("u%1@h").arg(i);
        fill_hotlist(addresses);
        add_to_hotlist(QStringLiteral("new@h"), QStringLiteral("Any"), false);
        // The list is already at 51, so the new address in front pushes out the last one, u50@h,
        // and u49@h ends up at index 50.
        QCOMPARE(hotlist.count(), 51);
        QCOMPARE(hotlist.at(0).name, QStringLiteral("new@h"));
        QCOMPARE(hotlist.at(50).name, QStringLiteral("u49@h"));
        QCOMPARE(hotlist.find(QStringLiteral("u50@h")), -1);
        QCOMPARE(hotlist.at(0).ttys, QStringList{QStringLiteral("Any")});
    }

    void using_an_address_data() {
        QTest::addColumn<bool>("update");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("tty");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("ttys");
        QTest::newRow("found, update on") << true << "C@H" << "pts/1" << "c@h|a@h|b@h"
                                          << strings({"pts/1", "Any"});
        // With updating off the entry stays in its place and nothing is saved, but the terminal is
        // still remembered in memory.
        QTest::newRow("found, update off") << false << "c@h" << "pts/1" << "a@h|b@h|c@h"
                                           << strings({"pts/1", "Any"});
        // An empty terminal counts as "Any", which is there already, so the list of terminals
        // doesn't grow.
        QTest::newRow("empty terminal is any") << true << "c@h" << "" << "c@h|a@h|b@h"
                                               << strings({"Any"});
        QTest::newRow("not found") << true << "x@h" << "pts/1" << "a@h|b@h|c@h" << QStringList();
    }
    void using_an_address() {
        QFETCH(bool, update);
        QFETCH(QString, address);
        QFETCH(QString, tty);
        QFETCH(QString, after);
        QFETCH(QStringList, ttys);
        settings.update_hotlist = update;
        fill_hotlist({QStringLiteral("a@h"), QStringLiteral("b@h"), QStringLiteral("c@h")});
        use_hotlist_address(address, tty);
        QCOMPARE(names(hotlist), after);
        const int index = hotlist.find(address);
        if (index >= 0)
            QCOMPARE(hotlist.at(index).ttys, ttys);
        // The file is written when the address was found and updating is on; an unknown address is
        // not added by this call.
        QCOMPARE(QFile::exists(ini_file), update && index >= 0);
    }

    void using_a_from_name_data() {
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("auto_add");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("saved");
        QTest::newRow("found, update on") << true << false << "BOB" << "bob|alice" << true;
        // A known name is left where it is when updating is off, and automatic adding has no part
        // in it.
        QTest::newRow("found, update off") << false << true << "bob" << "alice|bob" << false;
        QTest::newRow("new, auto and update") << true << true << "carol" << "carol|alice|bob" << true;
        // Adding and ordering are separate settings: auto_locals decides whether a new name is
        // kept, and update_locals whether it goes to the front or the end.
        QTest::newRow("new, auto only") << false << true << "carol" << "alice|bob|carol" << true;
        QTest::newRow("new, no auto") << true << false << "carol" << "alice|bob" << false;
        QTest::newRow("new, cannot be stored") << true << true << "car:ol" << "alice|bob" << false;
    }
    void using_a_from_name() {
        QFETCH(bool, update);
        QFETCH(bool, auto_add);
        QFETCH(QString, name);
        QFETCH(QString, after);
        QFETCH(bool, saved);
        settings.update_locals = update;
        settings.auto_locals = auto_add;
        fill_locals({QStringLiteral("alice"), QStringLiteral("bob")});
        const QString problem = use_from_name(name);
        // A name that isn't added because automatic adding is off gives no message; one with a
        // colon does.
        QCOMPARE(problem.isEmpty(), !name.contains(QLatin1Char(':')));
        QCOMPARE(names(local_users), after);
        QCOMPARE(QFile::exists(ini_file), saved);
        if (saved)
            QCOMPARE(stored(LOCAL_USERS_KEY), local_users.stored_text());
    }

    void local_user_test_keeps_case() {
        // An empty list gives an empty default name; otherwise the first entry is the default, so
        // moving a name to the front also makes it the default.
        QCOMPARE(default_from_name(), QString());
        fill_locals({QStringLiteral("alice"), QStringLiteral("Bob")});
        QCOMPARE(default_from_name(), QStringLiteral("alice"));
        QVERIFY(is_local_user(QStringLiteral("Bob")));
        QVERIFY(!is_local_user(QStringLiteral("bob")));
        QVERIFY(!is_local_user(QStringLiteral("ALICE")));
        // find ignores case while is_local_user does not, so the two can disagree about the same
        // name.
        QCOMPARE(local_users.find(QStringLiteral("ALICE")), 0);
    }

    void list_operations() {
        fill_locals({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        local_users.swap_entries(0, 2);
        QCOMPARE(names(local_users), QStringLiteral("c|b|a"));
        local_users.insert(1, std::make_unique<ListEntry>(QStringLiteral("x")));
        QCOMPARE(names(local_users), QStringLiteral("c|x|b|a"));
        // An index past the end appends.
        local_users.insert(99, std::make_unique<ListEntry>(QStringLiteral("y")));
        QCOMPARE(names(local_users), QStringLiteral("c|x|b|a|y"));
        // take hands the entry over to the caller and leaves c|x|a|y. Removing index 0 gives
        // x|a|y, and moving index 2 to the front gives the y|x|a checked below.
        std::unique_ptr<ListEntry> taken = local_users.take(2);
        QCOMPARE(taken->name, QStringLiteral("b"));
        local_users.remove(0);
        local_users.move_to_front(2);
        QCOMPARE(names(local_users), QStringLiteral("y|x|a"));
    }
};

QTEST_GUILESS_MAIN(TestUserLists)
#include "test_user_lists.moc"
