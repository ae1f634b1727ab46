// The missed-call list: newest first, names shown as plain printable text,
// "Call back" chooses the selected call, "Clear" empties list and file.
#include "config/widgets/missed_calls_dialog.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace zk;

// Fills a list of missed calls that is kept in a file in a temporary folder, builds the dialog on
// that list and reads its rows, buttons and chosen call through the real widgets. The calls are
// added before the dialog is built, because the rows are read straight from the finished dialog.
// What Clear did to the file is checked through a second MissedCalls on the same path, so the
// first object's memory cannot hide a file that was left as it was.
class TestMissedCallsDialog : public QObject {
    Q_OBJECT

    static MissedCall call(int minute, const QString& caller, const QString& host) {
        // The calls differ in time by the minute alone, so call(2, ...) is one minute newer than
        // call(1, ...). Fixed UTC times keep that order the same in whatever zone the test runs.
        return {QDateTime(QDate(2026, 12, 24), QTime(6, minute), Qt::UTC), caller, host,
                QStringLiteral("kim")};
    }

private Q_SLOTS:
    // The older call is added first, so a dialog that kept the order of adding would show alice on
    // top and fail.
    void the_list_shows_the_newest_first_as_plain_text() {
        QTemporaryDir dir;
        MissedCalls calls(dir.filePath(QStringLiteral("missed_calls")));
        calls.add(call(1, QStringLiteral("alice"), QStringLiteral("orbit.example")));
        // U+202E is the right-to-left override, which would turn the text after it around on the
        // screen. The row must spell it out as visible characters, while the tags stay as typed.
        calls.add(call(2, QStringLiteral("<b>eve</b>\u202e"), QStringLiteral("10.0.0.7")));
        MissedCallsDialog dialog(calls);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Missed calls"));
        QTreeWidget* list = dialog.list();
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("<b>eve</b>\\u202E@10.0.0.7"));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("alice@orbit.example"));
        QCOMPARE(list->topLevelItem(1)->text(0),
                 QLocale().toString(call(1, {}, {}).time.toLocalTime(), QLocale::ShortFormat));
        // A tree item shows its text as it is: no markup.
        QVERIFY(dialog.findChildren<QLabel*>().isEmpty());
    }

    // The time is read in the user's own form: German day.month.year.
    void the_time_follows_the_locale() {
        // The default locale belongs to the whole process, so it is kept here to be put back.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QTemporaryDir dir;
        MissedCalls calls(dir.filePath(QStringLiteral("missed_calls")));
        calls.add(call(1, QStringLiteral("alice"), QStringLiteral("orbit.example")));
        MissedCallsDialog dialog(calls);
        const QString shown = dialog.list()->topLevelItem(0)->text(0);
        // Restored before the check, because a failing QVERIFY2 returns at once and would leave
        // German set for later tests.
        QLocale::setDefault(before);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d$"))
                     .match(shown)
                     .hasMatch(),
                 qPrintable(shown));
    }

    void the_whole_time_shows_and_the_first_row_can_be_called_back() {
        QTemporaryDir dir;
        MissedCalls calls(dir.filePath(QStringLiteral("missed_calls")));
        calls.add(call(1, QStringLiteral("alice"), QStringLiteral("orbit.example")));
        calls.add(call(2, QStringLiteral("bob"), QStringLiteral("zunix")));
        MissedCallsDialog dialog(calls);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTreeWidget* list = dialog.list();
        const QString time = list->topLevelItem(0)->text(0);
        // A narrower column would cut the time short on the screen.
        QVERIFY(list->columnWidth(0) >= list->fontMetrics().horizontalAdvance(time));
        auto* call_back = dialog.findChild<QPushButton*>(QStringLiteral("call_back"));
        // The test picked no row: the dialog itself makes the newest call the current one.
        QCOMPARE(list->currentItem(), list->topLevelItem(0));
        QVERIFY(call_back->isEnabled());
        // A row that is current but no longer selected is still the one called back.
        list->clearSelection();
        QVERIFY(call_back->isEnabled());
        call_back->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosen()->caller, QStringLiteral("bob"));
    }

    void call_back_chooses_the_selected_call_and_clear_empties_data() {
        QTest::addColumn<bool>("by_double_click");
        QTest::newRow("button") << false;
        QTest::newRow("activated row") << true;
    }
    void call_back_chooses_the_selected_call_and_clear_empties() {
        QFETCH(bool, by_double_click);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missed_calls"));
        MissedCalls calls(path);
        calls.add(call(1, QStringLiteral("alice"), QStringLiteral("orbit.example")));
        calls.add(call(2, QStringLiteral("bob"), QStringLiteral("zunix")));
        {
            MissedCallsDialog dialog(calls);
            // Row 1 is alice, the older call. The row that is current at first would give bob, so
            // the result proves that the selection counts.
            dialog.list()->setCurrentItem(dialog.list()->topLevelItem(1));
            if (by_double_click)
                Q_EMIT dialog.list()->itemActivated(dialog.list()->topLevelItem(1), 0);
            else
                dialog.findChild<QPushButton*>(QStringLiteral("call_back"))->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(dialog.chosen());
            QCOMPARE(dialog.chosen()->caller, QStringLiteral("alice"));
            QCOMPARE(dialog.chosen()->host, QStringLiteral("orbit.example"));
        }
        MissedCallsDialog dialog(calls);
        auto* call_back = dialog.findChild<QPushButton*>(QStringLiteral("call_back"));
        auto* clear = dialog.findChild<QPushButton*>(QStringLiteral("clear"));
        QVERIFY(call_back->isEnabled() && clear->isEnabled());
        clear->click();
        QCOMPARE(dialog.list()->topLevelItemCount(), 0);
        QVERIFY(!call_back->isEnabled());
        QVERIFY(!clear->isEnabled());
        QVERIFY(!dialog.chosen());
        // Reads the file anew after Clear.
        MissedCalls stored(path);
        stored.load();
        QCOMPARE(stored.count(), size_t{0});
    }
};

QTEST_MAIN(TestMissedCallsDialog)
#include "test_missed_calls_dialog.moc"
