// The words after an error number: every number the program can show has
// its Linux name, what happened and what to do; the two a newcomer meets
// first (an unknown host, the talk ports refused) say so plainly.
#include "platform/socket_error_words.h"
#include "platform/winsock.h"

#include <QtTest>
#include <cerrno>
#include <set>

using namespace zk;

// Checks the texts of socket_error_words and numbered_socket_error in three ways: against the
// entry given for a number of no kind, against expected wording in data rows, and by searching the
// remedies for one phrase. The numbers come partly from winsock_error_from_errno, so the errno
// mapping and the table of words are held together here. No socket is opened and the tests share
// no state, so they can run in any order.
class TestSocketErrorWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every errno the sockets report becomes a number with words of its own.
    void every_number_the_sockets_give_has_words() {
        // The entry for -1 is the general one, and its name is what a number without words of its
        // own would show.
        const SocketErrorWords fallback = socket_error_words(-1);
        // The name lookup failures are put in by hand, because the loop below yields only what
        // errno values map to.
        std::set<int> numbers = {WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY, WSANO_DATA};
        // Linux errno values end at 133. Several share one number (EACCES and EPERM both give
        // 10013), and the set keeps it once.
        for (int e = 1; e < 134; ++e)
            numbers.insert(winsock_error_from_errno(e));
        for (const int code : numbers) {
            const SocketErrorWords words = socket_error_words(code);
            QVERIFY2(words.name != fallback.name, qPrintable(QString::number(code)));
            QVERIFY(!words.happened.empty() && words.happened.back() == '.');
            QVERIFY(!words.remedy.empty() && words.remedy.back() == '.');
        }
    }

    void the_words_say_what_happened_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("numbered");
        QTest::addColumn<QString>("happened");
        QTest::newRow("unknown host") << WSAHOST_NOT_FOUND
                                      << "Error #11001 (EAI_NONAME, name not known)"
                                      << "The host name is not known";
        QTest::newRow("no answer for the name")
            << WSATRY_AGAIN << "Error #11002 (EAI_AGAIN, temporary failure in name resolution)"
            << "The host name is not known";
        QTest::newRow("permission") << WSAEACCES
                                    << "Error #10013 (EACCES or EPERM, permission denied)"
                                    << "Linux refused the permission";
        QTest::newRow("refused") << WSAECONNREFUSED
                                 << "Error #10061 (ECONNREFUSED, connection refused)"
                                 << "The other host refused the connection";
        // An unlisted number is still printed, so the user can look it up.
        QTest::newRow("a number of no kind") << 4242 << "Error #4242 (an unexpected error)"
                                             << "The system reported an unexpected socket error.";
    }
    void the_words_say_what_happened() {
        QFETCH(int, code);
        QFETCH(QString, numbered);
        QFETCH(QString, happened);
        QCOMPARE(QString::fromStdString(numbered_socket_error("Error #", code)), numbered);
        // Only the beginning is compared, so a row need not hold the whole sentence.
        QVERIFY(QString::fromStdString(socket_error_words(code).happened).startsWith(happened));
    }

    void the_talk_ports_and_unknown_names_say_what_to_do() {
        QVERIFY(socket_error_words(WSAEACCES).remedy.find("setcap cap_net_bind_service=+ep") !=
                std::string::npos);
        for (const int code : {WSAHOST_NOT_FOUND, WSATRY_AGAIN})
            QVERIFY(socket_error_words(code).remedy.find("by its IP address") != std::string::npos);
    }
};

QTEST_GUILESS_MAIN(TestSocketErrorWords)
#include "test_socket_error_words.moc"
