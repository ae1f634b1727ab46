// The local pane: keys in and the characters handed to the session out,
// and the paste.
#include "session/widgets/talk_edit.h"

#include "support/test_support.h"
#include "testing/message_box_recorder.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using namespace zk;

namespace {

// What myedit hands to the session.
struct Conversation {
    // Both the key callback and the connected callback read this at call time, so a test can set
    // it before or after attach().
    bool connected = true;
    // Holds code points in the order the pane offered them. A refused character is not recorded,
    // so an empty string means nothing got through.
    std::u32string sent;
    // One entry per call of the block callback, which keeps a paste apart from typed keys and lets
    // a test check that it went out in one piece.
    std::vector<std::string> blocks;

    // The callbacks capture this, so the pane may call them only while this object is alive and
    // has not moved.
    void attach(TalkEdit& pane) {
        pane.set_conversation(
            [this](char32_t c) {
                // Returning false tells the pane the character was not taken;
                // keys_before_the_conversation() expects it to show nothing then.
                if (!connected)
                    return false;
                sent.push_back(c);
                return true;
            },
            [this](std::string block) { blocks.push_back(std::move(block)); },
            [this] { return connected; });
    }
};

// Goes through UCS-4 so that a character outside the BMP, a surrogate pair in QString, becomes one
// element, the same unit that sent collects.
std::u32string u32(const QString& s) {
    std::u32string out;
    for (uint c : s.toUcs4())
        out.push_back(static_cast<char32_t>(c));
    return out;
}

} // namespace

class TestTalkEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Keys typed in myedit go to the session one by one and show once taken.
    void keys_out() {
        TalkEdit pane;
        Conversation talk;
        talk.attach(pane);
        pane.show();
        pane.setFocus();
        QTest::keyClicks(&pane, QStringLiteral("hi there"));
        QTest::keyClick(&pane, Qt::Key_Backspace);
        QTest::keyClick(&pane, Qt::Key_Return);
        QTest::keyClick(&pane, Qt::Key_N);
        // The text travels with the event, so the pane receives é as a single non-ASCII character.
        QTest::sendKeyEvent(QTest::Click, &pane, Qt::Key_Eacute, QString::fromUtf8("é"), Qt::NoModifier);
        QTest::keyClick(&pane, Qt::Key_W, Qt::ControlModifier);
        QTest::keyClicks(&pane, QStringLiteral("ab cd"));
        QTest::keyClick(&pane, Qt::Key_U, Qt::ControlModifier);
        QTest::keyClicks(&pane, QStringLiteral("x\ty"));
        QTest::keyClick(&pane, Qt::Key_Delete);
        QTest::keyClick(&pane, Qt::Key_Z, Qt::ControlModifier);
        // Return is handed over as \r, and Delete and Ctrl+Z at the end add nothing. The literal
        // is split after \x17 because the a and b that follow would otherwise be read as more hex
        // digits.
        QCOMPARE(talk.sent, u32(QString::fromUtf8("hi there\x08\r"
                                                  "né\x17"
                                                  "ab cd\x15x\ty")));
        // Backspace leaves "hi ther", Ctrl+W takes back "né" and Ctrl+U takes back "ab cd", so
        // only "x" tab "y" remains on the second line.
        QCOMPARE(pane.toPlainText(), QStringLiteral("hi ther\nx\ty"));
    }

    // Before the conversation runs nothing typed is shown.
    void keys_before_the_conversation() {
        TalkEdit pane;
        Conversation talk;
        talk.connected = false;
        talk.attach(pane);
        QTest::keyClicks(&pane, QStringLiteral("abc"));
        QVERIFY(talk.sent.empty());
        QCOMPARE(pane.toPlainText(), QString());
    }

    // With auto-wrap at 10 the word is re-sent on a new line; the pane shows it as typed.
    void typing_wraps_for_the_peer() {
        TalkEdit pane;
        Conversation talk;
        talk.attach(pane);
        pane.set_wrap_col(10);
        QTest::keyClicks(&pane, QStringLiteral("hello worl"));
        // The tenth character is sent first and then triggers the wrap: five backspaces take back
        // the space and "worl", and a newline and "worl" follow.
        QCOMPARE(talk.sent, u32(QStringLiteral("hello worl\x08\x08\x08\x08\x08\nworl")));
        QCOMPARE(pane.toPlainText(), QStringLiteral("hello worl"));
    }

    void paste_data() {
        QTest::addColumn<int>("wrap");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("shown");
        QTest::newRow("wrap off keeps CR") << 0 << QStringLiteral("a\r\nb") << QByteArray("a\r\nb")
                                           << QStringLiteral("a\nb");
        QTest::newRow("wrap on drops CR") << 10 << QStringLiteral("a\r\nb") << QByteArray("a\nb")
                                          << QStringLiteral("a\nb");
        // "hello world" would need 11 columns, so the break replaces the space after "hello";
        // "world foo" fits in 9.
        QTest::newRow("wrapped, shown unwrapped")
            << 10 << QStringLiteral("hello world foo") << QByteArray("hello\nworld foo")
            << QStringLiteral("hello world foo");
        QTest::newRow("not ASCII") << 0 << QString::fromUtf8("grüß") << QByteArray("gr\xC3\xBC\xC3\x9F")
                                   << QString::fromUtf8("grüß");
        // Exactly at the limit still passes; paste_too_long() starts one byte above it.
        QTest::newRow("10240 bytes") << 0 << QString(10240, QChar(u'x'))
                                     << QByteArray(10240, 'x') << QString(10240, QChar(u'x'));
    }
    void paste() {
        QFETCH(int, wrap);
        QFETCH(QString, clipboard);
        QFETCH(QByteArray, block);
        QFETCH(QString, shown);
        MessageBoxRecorder boxes;
        TalkEdit pane;
        Conversation talk;
        talk.attach(pane);
        pane.set_wrap_col(wrap);
        QGuiApplication::clipboard()->setText(clipboard);
        pane.paste_clipboard();
        QVERIFY(boxes.boxes.empty());
        // Must come before blocks[0] is read: a failed QCOMPARE returns from the test, so an empty
        // vector is never indexed.
        QCOMPARE(talk.blocks.size(), std::size_t(1));
        QCOMPARE(QByteArray::fromStdString(talk.blocks[0]), block);
        QCOMPARE(pane.toPlainText(), shown);
    }

    // Past 10240 bytes (counted as UTF-8) nothing is pasted or sent.
    void paste_too_long_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("10241 bytes") << QString(10241, QChar(u'x'));
        // 5121 characters of two UTF-8 bytes each make 10242 bytes, so a limit that counted
        // characters would wrongly let this through.
        QTest::newRow("5121 two-byte characters") << QString(5121, QChar(0xE9));
    }
    void paste_too_long() {
        QFETCH(QString, clipboard);
        MessageBoxRecorder boxes;
        TalkEdit pane;
        Conversation talk;
        talk.attach(pane);
        QGuiApplication::clipboard()->setText(clipboard);
        pane.paste_clipboard();
        QCOMPARE(boxes.boxes.size(), std::size_t(1));
        QCOMPARE(boxes.boxes[0].caption, QStringLiteral("Clipboard Data Too Long!"));
        QVERIFY(boxes.boxes[0].owner == &pane); // its window's: modal to it alone
        QCOMPARE(boxes.boxes[0].text,
                 QStringLiteral("Sorry, Zandrik only supports pasting of up to 10K of data at a time."));
        QVERIFY(talk.blocks.empty());
        QCOMPARE(pane.toPlainText(), QString());
    }

};

QTEST_MAIN(TestTalkEdit)
#include "test_talk_edit.moc"
