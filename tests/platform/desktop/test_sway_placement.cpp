// Placing the icon window under sway: the IPC messages as sway frames them,
// the command for the workspace's bottom right corner, and the exchange
// with a fake sway on a socket of the test's own (the workspaces asked
// for, the command run, and run again on virtual time while sway does not
// know the window yet).
#include "platform/desktop/sway_placement.h"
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

// Builds sway's JSON layout trees and plays sway over a local socket, so that SwayPlacement can be
// driven without a compositor. The static functions are checked first on fixed input: framing,
// corner arithmetic and the search through the tree. The last tests run a whole placement:
// FakeSway answers each request for the tree or a command, and its two countdowns decide how many
// times the placement has to pause and try again. Socket traffic runs on the real event loop while
// the pauses run on VirtualClock, so a test first waits for the retry timer to start and then
// advances the clock.
QJsonObject node(const char* type, qint64 id, const QString& name, qint64 pid, QSize size,
                 QJsonArray nodes = {}, QJsonArray floating = {}) {
    // The title bar's height stands in deco_rect and is not part of rect: a floating window of 116
    // with a bar of 25 takes up 141 pixels. Other node types get a bar of 0.
    return QJsonObject{{QStringLiteral("type"), QLatin1String(type)},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("pid"), pid},
                       {QStringLiteral("rect"), QJsonObject{{QStringLiteral("width"), size.width()},
                                                            {QStringLiteral("height"), size.height()}}},
                       {QStringLiteral("deco_rect"), QJsonObject{{QStringLiteral("height"),
                                                                  QLatin1String(type) == QLatin1String("floating_con") ? 25 : 0}}},
                       {QStringLiteral("nodes"), nodes},
                       {QStringLiteral("floating_nodes"), floating}};
}

// sway's tree: a scratchpad, and a workspace of 1280 x 1000 with a tiled
// window, a ring pop-up of ours titled alike, another program's "Zandrik"
// and, once mapped, our icon window (con 7, 234 x 116 below a title bar of 25).
QByteArray tree(qint64 pid, bool mapped) {
    // Each decoy differs from the icon window in one property: con 5 has its title and pid but
    // measures 302 x 147, con 6 has its title and size but the next pid. A search that skipped
    // either check could pick the wrong window.
    QJsonArray floating{node("floating_con", 5, QStringLiteral("Zandrik"), pid, QSize(302, 147)),
                        node("floating_con", 6, QStringLiteral("Zandrik"), pid + 1, QSize(234, 116))};
    if (mapped)
        floating.append(node("floating_con", 7, QStringLiteral("Zandrik"), pid, QSize(234, 116)));
    const QJsonObject workspace =
        node("workspace", 3, QStringLiteral("1"), 0, QSize(1280, 1000),
             {node("con", 4, QStringLiteral("Talk with kim@unix"), pid, QSize(1280, 975))}, floating);
    // Listed before the real workspace and smaller, so taking the wrong one shows in the command:
    // con 7 would go to 398, 331 instead of 1038, 851.
    const QJsonObject scratch = node("workspace", 2, QStringLiteral("__i3_scratch"), 0, QSize(640, 480));
    return QJsonDocument(node("root", 1, QStringLiteral("root"), 0, QSize(1280, 1000), {scratch, workspace}))
        .toJson();
}

// A sway of the test's own: its tree shows our window from the
// `unmapped`+1st request on; it refuses the first `refusals` commands.
class FakeSway : public QObject {
public:
    FakeSway(const QString& path, int unmapped, int refusals)
        : unmapped_(unmapped), refusals_(refusals) {
        // A socket file left at this path would make listen() fail.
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
    // Answers each complete message in the buffer. A readyRead may bring part of a message or
    // several at once, so bytes are gathered in buffer_ and cut by the length in the header.
    void take() {
        buffer_ += client_->readAll();
        // The header takes 14 bytes: 6 of magic, 4 of length, 4 of type. The numbers are in host
        // byte order and not aligned, hence memcpy.
        while (buffer_.size() >= 14) {
            quint32 length = 0;
            quint32 type = 0;
            std::memcpy(&length, buffer_.constData() + 6, 4);
            std::memcpy(&type, buffer_.constData() + 10, 4);
            // The payload is still incomplete; the header stays in the buffer and is read again on
            // the next readyRead.
            if (buffer_.size() < 14 + qsizetype(length))
                return;
            const QByteArray payload = buffer_.mid(14, length);
            buffer_.remove(0, 14 + length);
            types.push_back(type);
            QByteArray reply;
            if (type == SwayPlacement::get_tree) {
                // The placement is given no pid by its caller, so the tree must carry this
                // process's own. The countdown is compared before it drops: with unmapped 1 the
                // first tree lacks the window and the second has it.
                reply = tree(QCoreApplication::applicationPid(), unmapped_-- <= 0);
            } else {
                commands << QString::fromUtf8(payload);
                // Counts down like unmapped_: with refusals 1 the first command gets success
                // false, the second true.
                reply = QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("success"), refusals_-- <= 0}}})
                            .toJson();
            }
            client_->write(SwayPlacement::message(type, reply));
        }
    }

    QLocalServer server_;
    // Owned by server_, as sockets from nextPendingConnection() are its children.
    QLocalSocket* client_ = nullptr;
    QByteArray buffer_;
    int unmapped_;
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
        // Starts at a nonzero value because run_command is 0 in the i3 protocol; the match below
        // then comes from the copied bytes.
        quint32 type = 7;
        std::memcpy(&length, bytes.constData() + 6, 4);
        std::memcpy(&type, bytes.constData() + 10, 4);
        QCOMPARE(length, 4u);
        QCOMPARE(type, SwayPlacement::run_command);
        QCOMPARE(bytes.mid(14), QByteArray("exit"));
    }

    void the_command_names_the_corner_of_the_workspace_data() {
        QTest::addColumn<QSize>("container");
        QTest::addColumn<QSize>("workspace");
        QTest::addColumn<QString>("command");
        // A margin of 8 is kept on both sides: 1280 - 200 - 8 = 1072 and 1000 - 150 - 8 = 842.
        QTest::newRow("corner") << QSize(200, 150) << QSize(1280, 1000)
                                << QStringLiteral("[con_id=9] move position 1072 px 842 px");
        // 250 - 300 - 8 and 100 - 200 - 8 are negative, and both are raised to 0 so that the
        // window's top left stays on the workspace.
        QTest::newRow("a workspace smaller than the window")
            << QSize(300, 200) << QSize(250, 100) << QStringLiteral("[con_id=9] move position 0 px 0 px");
    }
    void the_command_names_the_corner_of_the_workspace() {
        QFETCH(QSize, container);
        QFETCH(QSize, workspace);
        QFETCH(QString, command);
        QCOMPARE(SwayPlacement::corner_command(9, container, workspace), command);
    }

    // Of the floating windows titled "Zandrik", ours of the icon's size.
    void the_window_is_found_in_the_tree_data() {
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<QString>("command");
        // The title bar counts towards the height: 1280 - 234 - 8 = 1038 and 1000 - (116 + 25) - 8
        // = 851. The size asked for, 230 x 100, need not equal the container's 234 x 116.
        QTest::newRow("mapped") << true << QStringLiteral("[con_id=7] move position 1038 px 851 px");
        // Both decoys are still in this tree, so the empty command also shows that neither is
        // taken for the icon window.
        QTest::newRow("not yet") << false << QString();
    }
    void the_window_is_found_in_the_tree() {
        QFETCH(bool, mapped);
        QFETCH(QString, command);
        QCOMPARE(SwayPlacement::command_from_tree(tree(42, mapped), 42, QStringLiteral("Zandrik"),
                                                  QSize(230, 100)),
                 command);
        QCOMPARE(SwayPlacement::command_from_tree("not json", 42, QStringLiteral("Zandrik"),
                                                  QSize(230, 100)),
                 QString());
    }

    void the_window_is_moved_once_sway_knows_it() {
        VirtualClock clock;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sway.sock"));
        FakeSway sway(path, 1, 1); // not mapped at first; then one command refused
        QVERIFY(sway.listening);
        // The only way the placement learns of the fake's socket, so it is set before the move is
        // asked for.
        qputenv("SWAYSOCK", QFile::encodeName(path));
        SwayPlacement placement;
        int moved = -1;
        connect(&placement, &SwayPlacement::finished, this, [&](bool ok) { moved = ok ? 1 : 0; });
        placement.move_to_corner(QStringLiteral("Zandrik"), QSize(230, 100));
        auto pausing = [&] { return clock.timer_running(&placement, SwayPlacement::retry_timer); };
        // The timer runs only after the first tree has come back without the window, so this also
        // waits for that exchange to end.
        QTRY_VERIFY(pausing());
        QCOMPARE(sway.types, std::vector<quint32>{SwayPlacement::get_tree});
        // Asked again only once the pause is over.
        clock.advance(SwayPlacement::retry_ms - 1);
        // Gives a request sent too early the chance to reach the fake before the count is checked.
        for (int i = 0; i < 20; ++i)
            VirtualClock::process_events();
        QCOMPARE(sway.types.size(), std::size_t{1});
        clock.advance(1);
        QTRY_COMPARE(sway.commands.size(), qsizetype(1));
        QCOMPARE(sway.commands.front(), QStringLiteral("[con_id=7] move position 1038 px 851 px"));
        QTRY_VERIFY(pausing());
        // A refused command leads to another pause, not to finished(false).
        QCOMPARE(moved, -1);
        clock.advance(SwayPlacement::retry_ms);
        QTRY_COMPARE(moved, 1);
        QCOMPARE(sway.commands.size(), qsizetype(2));
        qunsetenv("SWAYSOCK");
    }

    void without_sway_nothing_is_asked() {
        qunsetenv("SWAYSOCK");
        QVERIFY(!SwayPlacement::available());
        SwayPlacement placement;
        // Starts true, so only a finished(false) can clear it. No event loop runs before the
        // check: the signal has to come from within move_to_corner().
        bool moved = true;
        connect(&placement, &SwayPlacement::finished, this, [&](bool ok) { moved = ok; });
        placement.move_to_corner(QStringLiteral("Zandrik"), QSize(200, 150));
        QVERIFY(!moved);
    }
};

QTEST_MAIN(TestSwayPlacement)
#include "test_sway_placement.moc"
