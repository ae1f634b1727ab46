// Which argument lists carry a long option: before the target, past the
// "/" options and their values; never inside the target's text.
#include "shell/long_option.h"

#include <QTest>

using namespace zk;

// Splits sample command lines into arguments, passes them to find_long_option and compares both
// the kind and the text it returns. Rows of kind None also expect an empty text.
class TestLongOption : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void found_before_the_target_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const int none = int(LongOption::None);
        QTest::newRow("help") << "--help" << int(LongOption::Help) << "--help";
        QTest::newRow("short help") << "-h" << int(LongOption::Help) << "-h";
        QTest::newRow("version") << "--version" << int(LongOption::Version) << "--version";
        QTest::newRow("unknown") << "--frobnicate=3" << int(LongOption::Unknown) << "--frobnicate=3";
        // /i takes the next argument, so my.ini is its value and not the target, and the search
        // goes on to --version.
        QTest::newRow("after options") << "/v3 /i my.ini --version" << int(LongOption::Version)
                                       << "--version";
        // --odd.ini is used up as the value of /i despite its two dashes; kim@orbit is then the
        // target.
        QTest::newRow("an option's value") << "/i --odd.ini kim@orbit" << none << "";
        QTest::newRow("after the target") << "kim@orbit --version" << none << "";
        QTest::newRow("a target file") << "talk.dat" << none << "";
        QTest::newRow("a single dash") << "-x" << none << "";
        QTest::newRow("nothing") << "" << none << "";
    }
    void found_before_the_target() {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // Empty parts are skipped, so the empty line gives an empty list, not one empty argument.
        const LongOptionFound found =
            find_long_option(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        QCOMPARE(int(found.kind), kind);
        QCOMPARE(found.text, text);
    }
};

QTEST_APPLESS_MAIN(TestLongOption)
#include "test_long_option.moc"
