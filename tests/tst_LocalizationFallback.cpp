// A system locale for which no catalogue exists (CTest runs this test with
// de_DE and with C): both catalogues are looked for, neither is found, the
// core says so and the interface stays English.
#include "KeyringSandbox.h"
#include "LocalizationHelpers.h"
#include "TestMain.h"
#include "Vigitray.h"

#include <QLocale>

using namespace LocalizationHelpers;

// Proves the English fallback in two steps. initTestCase stops the run for a Russian locale and
// points the keyring at a dead bus; the test then writes settings, starts recording the log and
// builds the agent, whose construction alone has to produce the whole list of messages. Settings,
// log and agent must come in that order, since a log opened after the agent would miss them.
class tst_LocalizationFallback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void englishWithoutCatalogue();
};

void tst_LocalizationFallback::initTestCase()
{
    QVERIFY2(!QLocale::system().name().startsWith(QLatin1String("ru")),
             "run with a locale the program has no catalogue for");
    KeyringSandbox::useDeadBus();
}

void tst_LocalizationFallback::englishWithoutCatalogue()
{
    // Goes into the expected catalogue names, so the same list serves each locale: de_DE gives
    // "VigitrayLang_de_DE" and "qt_de_DE".
    const QString locale = QLocale::system().name();
    writeSettings(false);
    DirectoryLog log;
    Vigitray agent;
    // The lists are compared whole: an extra, missing or reordered message fails as well.
    QCOMPARE(log.lines(),
             (QStringList{
                 QStringLiteral("Creating application directory."),
                 QStringLiteral("Installing translators. System locale is: \"%1\"").arg(locale),
                 QStringLiteral("Can't load programm translator 'VigitrayLang_%1' from filesystem. Loading from "
                                "internal programm resources.")
                     .arg(locale),
                 QStringLiteral("Loading \":/translators/VigitrayLang_%1\"").arg(locale),
                 QStringLiteral("Can't load common translator 'qt_%1' from filesystem. Loading from internal "
                                "programm resources.")
                     .arg(locale),
                 QStringLiteral("Loading \":/translators/qt_%1\"").arg(locale),
                 QStringLiteral("Error: empty programmTranslator! Can't install."),
                 QStringLiteral("Error: empty commonTranslator! Cant't install."),
             }));
    QCOMPARE(programTexts(agent), englishProgramTexts);
    QCOMPARE(standardButtonTexts(), englishButtons);
    QCOMPARE(agent.systemTrayIcon().toolTip(), QStringLiteral("Vigitray\nNo active profiles found."));
}

VIGITRAY_TEST_MAIN(tst_LocalizationFallback)
#include "tst_LocalizationFallback.moc"
