// The command line: what each line asks for, and the texts printed for it.
#include "CommandLine.h"
#include "TestMain.h"

// Needed before the enum can be a column type or be fetched in a test; it has to stand outside any
// namespace or class.
Q_DECLARE_METATYPE(CommandLine::Action)

class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void errorNamesTheMistake_data();
    void errorNamesTheMistake();
    void helpListsTheOptionsButNotTheToolkits();
    void versionText();
};

// Rows hold just what follows the program's name, which parse() puts in front.
void tst_CommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<bool>("configure");

    using A = CommandLine::Action;
    QTest::newRow("nothing") << QStringList{} << A::Run << false;
    QTest::newRow("--configure") << QStringList{"--configure"} << A::Run << true;
    // A long name after a single dash is read as one option, not as the letters c, o, n and so on.
    // The row "-hv" below is the other side of this rule: letters are not split up.
    QTest::newRow("-configure") << QStringList{"-configure"} << A::Run << true;
    QTest::newRow("--help") << QStringList{"--help"} << A::ShowHelp << false;
    QTest::newRow("-h") << QStringList{"-h"} << A::ShowHelp << false;
    QTest::newRow("--help-all") << QStringList{"--help-all"} << A::ShowHelp << false;
    QTest::newRow("--version") << QStringList{"--version"} << A::ShowVersion << false;
    QTest::newRow("-v") << QStringList{"-v"} << A::ShowVersion << false;
    // Help wins although --version comes first.
    QTest::newRow("help before version") << QStringList{"--version", "--help"} << A::ShowHelp << false;
    // A request for the version is answered even if another option is unknown.
    QTest::newRow("version despite a mistake") << QStringList{"--bogus", "--version"} << A::ShowVersion << false;
    // The toolkit's own options are accepted with a separate value, with '=' and without a value.
    // Were "offscreen" not taken as the value of -platform, it would count as a stray argument and
    // the line would fail.
    QTest::newRow("toolkit options") << QStringList{"-platform", "offscreen", "-style=fusion", "-reverse", "--configure"}
                                     << A::Run << true;
    QTest::newRow("toolkit option before --version") << QStringList{"-display", ":1", "--version"} << A::ShowVersion
                                                     << false;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << A::Fail << false;
    QTest::newRow("letters of known options run together") << QStringList{"-hv"} << A::Fail << false;
    QTest::newRow("argument") << QStringList{"profile"} << A::Fail << false;
    // The option is a plain switch, so a value for it is a mistake.
    QTest::newRow("value for --configure") << QStringList{"--configure=yes"} << A::Fail << false;
    QTest::newRow("toolkit option without its value") << QStringList{"-platform"} << A::Fail << false;
}

void tst_CommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(bool, configure);

    CommandLine commandLine;
    arguments.prepend(QStringLiteral("vigitray"));
    QCOMPARE(commandLine.parse(arguments), action);
    QCOMPARE(commandLine.configureRequested(), configure);
    // The text is the mistake, a line break and the hint about --help. Without a mistake the first
    // part is empty and the text starts with the break. This holds for "--bogus --version" too,
    // where the mistake is dropped.
    QCOMPARE(commandLine.errorText().startsWith(QLatin1Char('\n')), action != CommandLine::Action::Fail);
}

void tst_CommandLine::errorNamesTheMistake_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");

    QTest::newRow("unknown option") << QStringList{"--bogus"} << QStringLiteral("Unknown option 'bogus'.");
    // The known option is accepted, and the message names just the word that does not belong.
    QTest::newRow("argument") << QStringList{"--configure", "extra"} << QStringLiteral("Unexpected argument: extra");
}

void tst_CommandLine::errorNamesTheMistake()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);

    CommandLine commandLine;
    arguments.prepend(QStringLiteral("vigitray"));
    QCOMPARE(commandLine.parse(arguments), CommandLine::Action::Fail);
    // Compares the whole text, so the program's name in the hint is checked as well.
    QCOMPARE(commandLine.errorText(), firstLine + QStringLiteral("\nTry \"vigitray --help\" for the options."));
    // A later good line forgets the mistake.
    QCOMPARE(commandLine.parse({QStringLiteral("vigitray")}), CommandLine::Action::Run);
    QVERIFY(!commandLine.errorText().contains(firstLine));
}

// Toolkit options are accepted by parse() but must stay out of the help. The second argument of
// QVERIFY2 names the text that was missing or should not be there.
void tst_CommandLine::helpListsTheOptionsButNotTheToolkits()
{
    CommandLine commandLine;
    commandLine.parse({QStringLiteral("vigitray"), QStringLiteral("--help")});
    const QString help = commandLine.helpText();
    for (const char *shown : {"--configure", "Open the configuration window at start.", "--version", "--help",
                              "Watches Nagios servers from the system tray"})
        QVERIFY2(help.contains(QLatin1String(shown)), shown);
    for (const char *hidden : {"-platform", "-display", "-style", "-reverse"})
        QVERIFY2(!help.contains(QLatin1String(hidden)), hidden);
}

void tst_CommandLine::versionText()
{
    // The version is written out here and has to be changed together with the program's.
    QCOMPARE(CommandLine::versionText(), QStringLiteral("Vigitray 1.2.0.0"));
}

VIGITRAY_TEST_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
