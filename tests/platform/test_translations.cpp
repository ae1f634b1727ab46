// Which translation the desktop's wanted languages pick: the first wanted
// language with a file, the bare language when the region has none, and
// English (the source language) whenever it is wanted before any other.
#include "platform/translations.h"

#include <QTest>

using namespace zk;

class TestTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choice_data() {
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<QString>("chosen");
        const struct {
            const char* name;
            const char* wanted;
            const char* chosen;
        } rows[] = {
            {"German of Germany takes the bare German", "de-DE,de", "de"},
            {"a region with a file of its own", "fr-CA,fr", "fr_CA"},
            {"encoding and modifier are not part of the name", "de_AT.UTF-8@euro", "de"},
            {"a language without a file is passed over", "nl-NL,nl,de-DE,de", "de"},
            {"English first wins over a later German", "en-GB,en,de", ""},
            {"the C locale is English", "C", ""},
            {"nothing wanted has a file", "nl,sv", ""},
            {"nothing wanted at all", "", ""},
        };
        for (const auto& row : rows)
            QTest::newRow(row.name)
                << QString::fromLatin1(row.wanted).split(QLatin1Char(','), Qt::SkipEmptyParts)
                << QString::fromLatin1(row.chosen);
    }
    void choice() {
        QFETCH(QStringList, wanted);
        QFETCH(QString, chosen);
        const QStringList files{QStringLiteral("de"), QStringLiteral("fr_CA")};
        QCOMPARE(choose_translation(
                     wanted, [&](const QString& language) { return files.contains(language); }),
                 chosen);
    }
};

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
