// Which argument lists carry a long option: before the target, past the
// "/" options and their values; never inside the target's text.
#include "shell/terminal_options.h"

#include <QTest>
#include <vector>

using namespace zk;

// Splits a command line at its spaces, hands the words to find_terminal_option and checks the kind
// it reports and the word at the index it returns. The data rows put the option first, behind "/"
// options, in the place of an option's value and after the target. A separate test looks for the
// option spellings in the usage text.
class TestTerminalOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void found_before_the_target_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // The enum goes through the table as an int, so it needs no metatype of its own.
        const int none = int(LongOption::None);
        QTest::newRow("help") << "--help" << int(LongOption::Help) << "--help";
        QTest::newRow("short help") << "-h" << int(LongOption::Help) << "-h";
        QTest::newRow("version") << "--version" << int(LongOption::Version) << "--version";
        QTest::newRow("unknown") << "--frobnicate=3" << int(LongOption::Unknown) << "--frobnicate=3";
        QTest::newRow("after options") << "/v3 /i my.ini --version" << int(LongOption::Version)
                                       << "--version";
        QTest::newRow("after a value in capitals") << "/LN my.log -h" << int(LongOption::Help)
                                                   << "-h";
        // Here "--odd.ini" is the value of /i, so its dashes must not make it an option.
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
        std::vector<QByteArray> words;
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            words.push_back(word.toLocal8Bit());
        // Filled in a second pass, once words has stopped growing: the pointers lead into its byte
        // arrays, which must outlive the call.
        std::vector<const char*> arguments;
        for (const QByteArray& word : words)
            arguments.push_back(word.constData());
        const TerminalOption found =
            find_terminal_option(static_cast<int>(arguments.size()), arguments.data());
        QCOMPARE(int(found.kind), kind);
        // A negative index means nothing was found and compares as an empty text. Otherwise it
        // counts from 0: "/v3 /i my.ini --version" must give 3.
        QCOMPARE(found.index < 0 ? QString() : QString::fromLocal8Bit(arguments.at(static_cast<std::size_t>(found.index))),
                 text);
    }

    // --help names every spelling it accepts.
    void the_usage_lists_both_help_spellings() {
        const QString usage = QString::fromLatin1(terminal_usage_text());
        QVERIFY(usage.contains(QStringLiteral("-h, --help")));
        QVERIFY(usage.contains(QStringLiteral("--version")));
    }
};

QTEST_APPLESS_MAIN(TestTerminalOptions)
#include "test_terminal_options.moc"
