// A call that rings while the user types in a conversation: the pop-up
// comes up on top, but every key still reaches the conversation and the
// call keeps ringing, in the modeless and in the modal (system-modal
// option) form. Once the user moves to the pop-up, Return is Talk.
#include "config/load_settings.h"
#include "config/settings.h"
#include "daemon/widgets/ring_dialog.h"
#include "daemon/widgets/widgets_ring_presenter.h"
#include "support/talk_conversation.h"
#include "testing/fake_answerer.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace zk;
using namespace zk::test;

namespace {

// Types text as the keyboard does: into whichever window has the focus.
void type_at_focus(const QString& text) {
    for (const QChar c : text) {
        QWindow* focus = QGuiApplication::focusWindow();
        QVERIFY(focus);
        QTest::keyClick(focus, c.toLatin1());
    }
}

} // namespace

class TestRingWhileTyping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        reset_config_state();
        settings.auto_hotlist = false;
        settings.talk_window_rect = {100, 80, 740, 560};
    }
    void cleanup() { reset_config_state(); }

    void keys_stay_with_the_conversation_data() {
        QTest::addColumn<bool>("modal");
        QTest::newRow("pop-up") << false;
        QTest::newRow("system-modal pop-up") << true;
    }
    void keys_stay_with_the_conversation() {
        QFETCH(bool, modal);
        SessionLab lab;
        QVERIFY(lab.ok());
        Conversation c(lab);
        QVERIFY(c.start());
        c.lab.settle();
        QCOMPARE(QApplication::activeWindow(), c.window);
        FakeAnswerer answerer;
        WidgetsRingPresenter presenter(answerer, nullptr);
        answerer.presenter = &presenter;
        Ring& ring = answerer.add_ring("bob", QStringLiteral("zunix"));

        type_at_focus(QStringLiteral("hello "));
        QPointer<RingDialog> popup;
        bool typed_while_ringing = false;
        int code = -1;
        auto while_ringing = [&] {
            popup = WidgetsRingPresenter::popup_of(ring);
            QVERIFY(popup && popup->isVisible());
            QVERIFY(popup->windowFlags() & Qt::WindowStaysOnTopHint);
            // Space and Return would press Talk on a pop-up that took the keys.
            type_at_focus(QStringLiteral("there \r"));
            QCOMPARE(QApplication::activeWindow(), c.window);
            QVERIFY(answerer.finished.empty());
            QVERIFY(answerer.rings(ring));
            QVERIFY(popup->isVisible());
            typed_while_ringing = true;
            // The user moves to the pop-up: Return there is Talk.
            presenter.focus_popup(ring);
            c.lab.settle();
            QCOMPARE(QApplication::activeWindow(), popup.data());
            QCOMPARE(QApplication::focusWidget(),
                     popup->findChild<QPushButton*>(QString::number(RingDialog::talk_id)));
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        };
        if (modal) {
            QTimer::singleShot(0, while_ringing);
            code = presenter.run_modal_popup(ring);
            QCOMPARE(code, static_cast<int>(RingOutcome::Accepted));
        } else {
            presenter.show_popup(ring);
            while_ringing();
            QCOMPARE(answerer.finished.size(), std::size_t{1});
            QCOMPARE(answerer.finished[0].outcome, RingOutcome::Accepted);
        }
        QVERIFY(typed_while_ringing);
        const std::string expected("hello there \n");
        QCOMPARE(QByteArray::fromStdString(c.peer.read(expected.size())),
                 QByteArray::fromStdString(expected));
        QCOMPARE(c.window->myedit()->toPlainText(), QStringLiteral("hello there \n"));
    }
};

QTEST_MAIN(TestRingWhileTyping)
#include "test_ring_while_typing.moc"
