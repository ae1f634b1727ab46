// What the program's Close asks, for talk windows in each state: a running
// conversation is counted as one that ends, a window whose call is over
// (the party hung up) or never got going is named apart when it holds
// unsaved text, and an empty one is not mentioned.
#include "config/load_settings.h"
#include "config/settings.h"
#include "shell/widgets/talk_icon.h"
#include "support/talk_conversation.h"

#include <QTest>

using namespace zk;
using namespace zk::test;

class TestCloseQuestion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        reset_config_state();
        settings.auto_hotlist = false;
    }
    void cleanup() { reset_config_state(); }

    void the_question_counts_running_conversations_and_names_unsaved_windows_apart() {
        SessionLab lab;
        QVERIFY(lab.ok());
        lab.resolver.stay_silent("unixhost");
        Conversation c(lab);
        QVERIFY(c.start());
        QVERIFY(c.window->connected());
        const TalkCall waiting{.variant = 0, .remote_user = QStringLiteral("bob"),
                               .local_user = QStringLiteral("alice"),
                               .host = QStringLiteral("unixhost"), .tty = QString(),
                               .remote_address = 0, .initiator = true};
        TalkWindow* empty = new TalkWindow(waiting); // its host is still looked up
        TalkWindow* typed = new TalkWindow(waiting);
        typed->myedit()->setPlainText(QStringLiteral("typed here"));
        lab.settle();

        struct Case {
            const char* name;
            std::vector<TalkWindow*> windows;
            QString question;
        };
        const Case cases[] = {
            {"nothing to lose", {empty}, QString()},
            {"a conversation", {c.window, empty},
             QStringLiteral("Closing Zandrik ends 1 conversation.")},
            {"unsaved text only", {typed, empty},
             QStringLiteral("1 talk window holds text that is not saved.")},
            {"both", {c.window, typed},
             QStringLiteral("Closing Zandrik ends 1 conversation.\n"
                            "1 other talk window holds text that is not saved.")},
        };
        for (const Case& row : cases) {
            const QString asked = TalkIcon::close_question(row.windows);
            QVERIFY2(asked == row.question,
                     qPrintable(QStringLiteral("%1: \"%2\"").arg(QLatin1String(row.name), asked)));
        }

        // The party hangs up: the call is over and only its text is left.
        c.peer.write("bye\n");
        QVERIFY(lab.show_until([&] { return c.window->has_unsaved_text(); }));
        c.peer.close();
        QVERIFY(lab.settle_until([&] { return !c.window->connected(); }));
        QCOMPARE(TalkIcon::close_question({c.window, typed}),
                 QStringLiteral("2 talk windows hold text that is not saved."));
    }
};

QTEST_MAIN(TestCloseQuestion)
#include "test_close_question.moc"
