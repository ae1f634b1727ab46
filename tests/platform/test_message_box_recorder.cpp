// The test user interface: it records boxes and questions, answers from its
// scripts with the documented defaults, and nests with what was installed.
#include "testing/message_box_recorder.h"

#include <QtTest>

using namespace zk;

// Installs a MessageBoxRecorder as the user interface, makes the calls a program would make, and
// then looks at what was recorded and answered. Constructing a recorder puts it in place and
// destroying it brings back the one before, so recorders must end in reverse order, as nested
// scopes do. Boxes and text questions have separate scripts and separate records.
class TestMessageBoxRecorder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boxes_are_recorded_and_answered_from_the_script() {
        MessageBoxRecorder recorder;
        // Answers are used from the front, one for a box, whatever buttons its style offers.
        recorder.answers = {IDYES, IDNO};
        QCOMPARE(message_box(QStringLiteral("one"), QStringLiteral("A"), MB_YESNO), IDYES);
        QCOMPARE(message_box(QStringLiteral("two")), IDNO);
        QCOMPARE(message_box(QStringLiteral("three")), IDOK); // script exhausted
        QCOMPARE(recorder.boxes.size(), size_t{3});
        QCOMPARE(recorder.boxes[0].text, QStringLiteral("one"));
        QCOMPARE(recorder.boxes[0].caption, QStringLiteral("A"));
        QCOMPARE(recorder.boxes[0].style, MB_YESNO);
        // The second call gave neither caption nor style, so these two checks pin the defaults of
        // message_box().
        QCOMPARE(recorder.boxes[1].caption, QStringLiteral("Zandrik"));
        QCOMPARE(recorder.boxes[1].style, MB_OK | MB_ICONWARNING);
    }

    void questions_are_recorded_and_cancel_when_unscripted() {
        MessageBoxRecorder recorder;
        // nullopt stands for a cancelled question, while an empty QString is an answer with no
        // text. The checks below keep the two apart.
        recorder.text_answers = {QStringLiteral("alice"), std::nullopt, QString()};
        UserInterface& ui = user_interface();
        QCOMPARE(ui.ask_text(QStringLiteral("C"), QStringLiteral("L"), QStringLiteral("I")),
                 std::optional<QString>(QStringLiteral("alice")));
        QCOMPARE(ui.ask_text(QStringLiteral("C"), QStringLiteral("L"), QString()), std::nullopt);
        QCOMPARE(ui.ask_text(QStringLiteral("C"), QStringLiteral("L"), QString()),
                 std::optional<QString>(QString()));
        // The three scripted answers are used up, so the fourth question counts as cancelled, yet
        // it is still recorded.
        QCOMPARE(ui.ask_text(QStringLiteral("C"), QStringLiteral("L"), QString()), std::nullopt);
        QCOMPARE(recorder.asks.size(), size_t{4});
        QCOMPARE(recorder.asks[0].initial, QStringLiteral("I"));
        QVERIFY(recorder.boxes.empty());
    }

    void a_box_opened_while_one_is_open_is_recorded_too() {
        MessageBoxRecorder recorder;
        recorder.while_open = [&](const RecordedBox& box) {
            // The check of the text keeps the inner box from opening a further one if this hook
            // runs for it as well.
            if (box.text == QStringLiteral("outer"))
                message_box(QStringLiteral("inner"));
        };
        message_box(QStringLiteral("outer"));
        QCOMPARE(recorder.boxes.size(), size_t{2});
        // The outer box comes first in the list, so it was recorded before the hook ran.
        QCOMPARE(recorder.boxes[1].text, QStringLiteral("inner"));
    }

    void recorders_nest_and_restore_the_previous_interface() {
        // Only the address is kept, to compare identity once both recorders are gone.
        UserInterface* const before = &user_interface();
        {
            MessageBoxRecorder outer;
            {
                MessageBoxRecorder inner;
                QCOMPARE(&user_interface(), static_cast<UserInterface*>(&inner));
            }
            QCOMPARE(&user_interface(), static_cast<UserInterface*>(&outer));
        }
        QCOMPARE(&user_interface(), before);
        // The default answers without blocking: OK, and no text.
        QCOMPARE(message_box(QStringLiteral("to stderr")), IDOK);
        QCOMPARE(user_interface().ask_text(QStringLiteral("C"), QStringLiteral("L"), QString()),
                 std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestMessageBoxRecorder)
#include "test_message_box_recorder.moc"
