// Placing the icon window under sway: the IPC messages as sway frames them,
// the command for the workspace's bottom right corner, and the exchange
// with a fake sway on a socket of the test's own (the workspaces asked
// for, the command run, and run again on virtual time while sway does not
// know the window yet).
#include "platform/sway_placement.h"
#include "testing/virtual_clock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

using namespace zk;

namespace {

// A sway of the test's own: answers the workspaces with a focused one of
// 1280 x 1000, and the first `refusals` commands with failure.
class FakeSway : public QObject {
public:
    // Only the newest connection is kept in client_, so the fake serves one client at a time. A
    // socket file left at the path would make listen fail, hence the removal first; the outcome is
    // kept in listening for the test to check.
    FakeSway(const QString& path, int refusals) : refusals_(refusals) {
        QLocalServer::removeServer(path);
        listening = server_.listen(path);
        connect(&server_, &QLocalServer::newConnection, this, [this] {
            client_ = server_.nextPendingConnection();
            connect(client_, &QLocalSocket::readyRead, this, [this] { take(); });
        });
    }
    bool listening = false;
    std::vector<quint32> types;
    QStringList commands;

private:
    // A local socket is a byte stream, so one read may bring part of a message or several. Bytes
    // collect in buffer_, and each complete message is taken off the front and answered before the
    // next is looked at.
    void take() {
        buffer_ += client_->readAll();
        // 14 bytes are the header: 6 of magic, 4 of length, 4 of type.
        while (buffer_.size() >= 14) {
            quint32 length = 0;
            quint32 type = 0;
            // Copied rather than cast, since offsets 6 and 10 need not be aligned for a quint32;
            // the numbers are in the machine's own byte order.
            std::memcpy(&length, buffer_.constData() + 6, 4);
            std::memcpy(&type, buffer_.constData() + 10, 4);
            // The header stays in the buffer until the payload is whole, and the next readyRead
            // parses it again. For "exit" that means waiting for 18 bytes.
            if (buffer_.size() < 14 + qsizetype(length))
                return;
            const QByteArray payload = buffer_.mid(14, length);
            buffer_.remove(0, 14 + length);
            types.push_back(type);
            QJsonArray reply;
            if (type == SwayPlacement::get_workspaces) {
                // An unfocused workspace of another size comes first, so that taking the first
                // entry instead of the focused one would give a wrong corner.
                reply.append(QJsonObject{{QStringLiteral("focused"), false},
                                         {QStringLiteral("rect"), QJsonObject{{QStringLiteral("width"), 640},
                                                                              {QStringLiteral("height"), 480}}}});
                reply.append(QJsonObject{{QStringLiteral("focused"), true},
                                         {QStringLiteral("rect"), QJsonObject{{QStringLiteral("width"), 1280},
                                                                              {QStringLiteral("height"), 1000}}}});
            } else {
                commands << QString::fromUtf8(payload);
                // The count is compared before it drops: with 2 refusals the commands see 2, 1 and
                // 0, so the third is the first to succeed.
                reply.append(QJsonObject{{QStringLiteral("success"), refusals_-- <= 0}});
            }
            client_->write(SwayPlacement::message(type, QJsonDocument(reply).toJson()));
        }
    }

    QLocalServer server_;
    // Owned by server_, as nextPendingConnection makes the socket its child, so it is not deleted
    // here.
    QLocalSocket* client_ = nullptr;
    QByteArray buffer_;
    int refusals_;
};

} // namespace

class TestSwayPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_message_is_the_magic_the_length_the_type_and_the_payload() {
        const QByteArray bytes = SwayPlacement::message(SwayPlacement::run_command, "exit");
        QCOMPARE(bytes.left(6), QByteArray("i3-ipc"));
        quint32 length = 0;
        quint32 type = 7;
        std::memcpy(&length, bytes.constData() + 6, 4);
        std::memcpy(&type, bytes.constData() + 10, 4);
        // The length counts the payload alone, without the 14 bytes of header or a terminating
        // zero.
        QCOMPARE(length, 4u);
        QCOMPARE(type, SwayPlacement::run_command);
        QCOMPARE(bytes.mid(14), QByteArray("exit"));
    }

    void the_command_names_the_corner_of_the_workspace_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("workspace");
        QTest::addColumn<QString>("command");
        // The window keeps 8 px from both edges: 1280 - 200 - 8 = 1072 and 1000 - 150 - 8 = 842.
        QTest::newRow("corner") << QStringLiteral("Zandrik") << QSize(200, 150) << QSize(1280, 1000)
                                << QStringLiteral("[pid=42 title=\"^Zandrik$\"] move position 1072 px 842 px");
        // 250 - 300 - 8 and 100 - 200 - 8 are both negative, and each is raised to 0 so that the
        // window's top left stays on the workspace.
        QTest::newRow("a workspace smaller than the window")
            << QStringLiteral("Zandrik") << QSize(300, 200) << QSize(250, 100)
            << QStringLiteral("[pid=42 title=\"^Zandrik$\"] move position 0 px 0 px");
        // The title goes into a pattern anchored at both ends, so its dot, space and brackets must
        // be escaped to match only themselves.
        QTest::newRow("a title with pattern characters")
            << QStringLiteral("a.b (c)") << QSize(10, 10) << QSize(100, 100)
            << QStringLiteral("[pid=42 title=\"^a\\.b\\ \\(c\\)$\"] move position 82 px 82 px");
    }
    void the_command_names_the_corner_of_the_workspace() {
        QFETCH(QString, title);
        QFETCH(QSize, window);
        QFETCH(QSize, workspace);
        QFETCH(QString, command);
        QCOMPARE(SwayPlacement::corner_command(title, 42, window, workspace), command);
    }

    void the_window_is_moved_once_sway_knows_it() {
        VirtualClock clock;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sway.sock"));
        FakeSway sway(path, 2);
        QVERIFY(sway.listening);
        qputenv("SWAYSOCK", QFile::encodeName(path));
        SwayPlacement placement;
        // -1 means that finished has not been emitted yet, which keeps "still trying" apart from
        // failure (0) and success (1).
        int moved = -1;
        connect(&placement, &SwayPlacement::finished, this, [&](bool ok) { moved = ok ? 1 : 0; });
        placement.move_to_corner(QStringLiteral("Zandrik"), QSize(200, 150));
        // The socket exchange needs real passes of the event loop, so it is waited for with QTRY,
        // while the pause between attempts runs on virtual time.
        QTRY_COMPARE(sway.commands.size(), qsizetype(1));
        const QString expected = SwayPlacement::corner_command(
            QStringLiteral("Zandrik"), QCoreApplication::applicationPid(), QSize(200, 150), QSize(1280, 1000));
        QCOMPARE(sway.commands.front(), expected);
        // Refused: asked again only once the pause is over.
        auto pausing = [&] { return clock.timer_running(&placement, SwayPlacement::retry_timer); };
        // The refusal must have been read and the retry timer armed before the clock moves; time
        // advanced earlier would not count towards the pause.
        QTRY_VERIFY(pausing());
        QCOMPARE(sway.commands.size(), qsizetype(1));
        QCOMPARE(moved, -1);
        clock.advance(SwayPlacement::retry_ms - 1);
        // A command sent too early would need some passes to cross the socket, so they are given
        // before the count is checked.
        for (int i = 0; i < 20; ++i)
            VirtualClock::process_events();
        QCOMPARE(sway.commands.size(), qsizetype(1));
        clock.advance(1);
        QTRY_COMPARE(sway.commands.size(), qsizetype(2));
        QTRY_VERIFY(pausing());
        clock.advance(SwayPlacement::retry_ms);
        // The fake has used up its two refusals, so the third command succeeds and ends the
        // retries.
        QTRY_COMPARE(moved, 1);
        QCOMPARE(sway.commands.size(), qsizetype(3));
        QCOMPARE(sway.types.front(), SwayPlacement::get_workspaces);
        qunsetenv("SWAYSOCK");
    }

    void without_sway_nothing_is_asked() {
        qunsetenv("SWAYSOCK");
        QVERIFY(!SwayPlacement::available());
        SwayPlacement placement;
        // Starts as true, so that only a finished(false) can make the check below pass.
        bool moved = true;
        connect(&placement, &SwayPlacement::finished, this, [&](bool ok) { moved = ok; });
        placement.move_to_corner(QStringLiteral("Zandrik"), QSize(200, 150));
        // Checked without running the event loop: with no socket to talk to, finished is emitted
        // before move_to_corner returns.
        QVERIFY(!moved);
    }
};

QTEST_MAIN(TestSwayPlacement)
#include "test_sway_placement.moc"
