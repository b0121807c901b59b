// The Russian interface and the application directory, with the system
// locale ru_RU (CTest sets LANG): texts from the built-in catalogues, the
// user's own catalogues taking their place, "Disable localization" at start
// and switched with OK, the sounds kept, restored, or moved to the temporary
// directory when the home refuses the application directory.
#include "AlertTexts.h"
#include "AnnouncementBurst.h"
#include "BoxReader.h"
#include "InformationWindow.h"
#include "KeyringSandbox.h"
#include "LocalizationHelpers.h"
#include "ObjectsMenuModel.h"
#include "PlaybackLog.h"
#include "ProfileChecks.h"
#include "PulseSandbox.h"
#include "ServerSession.h"
#include "SummaryWindow.h"
#include "TestMain.h"
#include "Vigitray.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QSoundEffect>

#ifndef VIGITRAY_USER_CATALOGUES_DIR
#error "VIGITRAY_USER_CATALOGUES_DIR must name the directory of the test's own compiled catalogues"
#endif

using namespace LocalizationHelpers;

namespace {

QString appDirPath()
{
    return QDir::homePath() + QStringLiteral("/.Morrowick/Vigitray");
}

const QStringList russianProgramTexts{
    QStringLiteral("Настройки серверов"), QStringLiteral("Общие настройки"), QStringLiteral("Разное"),
    QStringLiteral("Отключить локализацию"), QStringLiteral("Отмена"),
    QStringLiteral("Проблемы..."), QStringLiteral("Настройки"), QStringLiteral("Проверить обновления"), QStringLiteral("О программе"),
    QStringLiteral("Закрыть все сообщения"), QStringLiteral("Выход"),
    QStringLiteral("Сохранить профиль"), QStringLiteral("Настройки по умолчанию"),
    QStringLiteral("Переименовать профиль"), QStringLiteral("Новый профиль"), QStringLiteral("Удалить профиль")};

const QStringList russianButtons{QStringLiteral("&Да"), QStringLiteral("&Нет"), QStringLiteral("Отмена")};

const QString creating = QStringLiteral("Creating application directory.");
const QString installing = QStringLiteral("Installing translators. System locale is: \"ru_RU\"");
const QString programFallback = QStringLiteral(
    "Can't load programm translator 'VigitrayLang_ru_RU' from filesystem. Loading from internal programm resources.");
const QString programResource = QStringLiteral("Loading \":/translators/VigitrayLang_ru_RU\"");
const QString commonFallback = QStringLiteral(
    "Can't load common translator 'qt_ru_RU' from filesystem. Loading from internal programm resources.");
const QString commonResource = QStringLiteral("Loading \":/translators/qt_ru_RU\"");

NagiosObjectInfo hostDown(const QString &name)
{
    NagiosObjectInfo info;
    info.objectType = 0;
    info.objectState = 0;
    info.objectName = name;
    info.objectStatus = QStringLiteral("DOWN");
    info.objectLink = QStringLiteral("http://127.0.0.1:9/nagios/cgi-bin/extinfo.cgi?type=1&host=") + name;
    return info;
}

} // namespace

class tst_Localization : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void russianFromBuiltInCatalogues();
    void englishWhenLocalizationIsDisabled();
    void pluralFormsOfInvalidPatterns_data();
    void pluralFormsOfInvalidPatterns();
    void catalogueInApplicationDirectoryWins_data();
    void catalogueInApplicationDirectoryWins();
    void switchingLocalizationWithOk();
    void ownSoundIsKeptAndMissingOneRestored();
    void homeRefusingTheDirectoryUsesTemp();
    void burstSummaryInRussian_data();
    void burstSummaryInRussian();
    void profileAndStaleTextsInRussian_data();
    void profileAndStaleTextsInRussian();

private:
    QString tempDir;
    PulseSandbox pulse;
};

void tst_Localization::initTestCase()
{
    // The catalogues are chosen by the locale the environment gives the process.
    QCOMPARE(QLocale::system().name(), QStringLiteral("ru_RU"));
    KeyringSandbox::useDeadBus();
    // The temporary directory the program falls back to is this test's own.
    tempDir = QDir::homePath() + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(tempDir));
    qputenv("TMPDIR", QFile::encodeName(tempDir));
    QCOMPARE(QDir::tempPath(), tempDir);
    // Sounds really play, into a null sink; started before the first sound exists.
    QString error;
    QVERIFY2(pulse.start(&error), qPrintable(error));
}

void tst_Localization::init()
{
    QFile::remove(QDir::homePath() + QStringLiteral("/.Morrowick"));
    QDir(QDir::homePath() + QStringLiteral("/.Morrowick")).removeRecursively();
    for (const QString &name : QDir(tempDir).entryList(QDir::Files))
        QFile::remove(tempDir + QLatin1Char('/') + name);
}

void tst_Localization::cleanup()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<InformationWindow *>(widget))
            widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(ServerSession::activeSessionsCount, 0);
    // No translator outlives its agent.
    QCOMPARE(standardButtonTexts(), englishButtons);
    QCOMPARE(QCoreApplication::translate("VigitrayClass", "General settings"), QStringLiteral("General settings"));
}

// An empty application directory: both catalogues come from the resources,
// and every kind of window speaks Russian.
void tst_Localization::russianFromBuiltInCatalogues()
{
    writeSettings(false);
    DirectoryLog log;
    Vigitray agent;
    QCOMPARE(log.lines(),
             (QStringList{creating, installing, programFallback, programResource, commonFallback, commonResource}));
    QVERIFY(QFileInfo(appDirPath()).isDir());

    QCOMPARE(programTexts(agent), russianProgramTexts);
    QCOMPARE(standardButtonTexts(), russianButtons);
    QCOMPARE(agent.systemTrayIcon().toolTip(), QStringLiteral("Vigitray\nАктивные профили не найдены."));

    // A popup for a host that went down.
    ServerConfig config;
    config.ProfileName = QStringLiteral("Lab");
    QPointer<InformationWindow> popup = new InformationWindow(nullptr, hostDown(QStringLiteral("web01")), config,
                                                              QPoint(100, 100));
    QCOMPARE(popup->windowTitle(), QStringLiteral("Vigitray: изменение статуса"));
    QCOMPARE(popup->form().lbObjectName->text(), QStringLiteral(" Хост:"));
    QCOMPARE(popup->form().cbAutoClose->text(), QStringLiteral("Закрыть автоматически"));
    popup->close();

    // The box of a fatal session error: its text tells what each button
    // does, under the names the buttons carry.
    BoxReader reader(QMessageBox::No);
    agent.reciveInfoMessage(QStringLiteral("Ошибка HTTP: неизвестная ошибка."), ServerSession::FatalErrorMessage);
    QCOMPARE(reader.boxes.size(), 1);
    const BoxReader::Box &box = reader.boxes.first();
    QCOMPARE(box.title, QStringLiteral("Vigitray: ошибка"));
    QCOMPARE(box.buttons, russianButtons);
    for (QString button : box.buttons)
        QVERIFY2(box.text.contains(QLatin1Char(u'«') + button.remove(QLatin1Char('&')) + QLatin1Char(u'»')),
                 qPrintable(box.text));
}

// Start-up with the option set: nothing is loaded, nothing removed.
void tst_Localization::englishWhenLocalizationIsDisabled()
{
    writeSettings(true);
    DirectoryLog log;
    Vigitray agent;
    QCOMPARE(log.lines(), (QStringList{creating, QStringLiteral("Uninstall translators.")}));
    QCOMPARE(programTexts(agent), englishProgramTexts);
    QCOMPARE(standardButtonTexts(), englishButtons);
    QCOMPARE(agent.systemTrayIcon().toolTip(), QStringLiteral("Vigitray\nNo active profiles found."));
}

// The message about invalid patterns in a filter list names their number,
// in the Russian form that goes with it.
void tst_Localization::pluralFormsOfInvalidPatterns_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    const int hosts = int(ProfileChecks::Rule::HostsList);
    const int services = int(ProfileChecks::Rule::ServicesList);
    QTest::newRow("1 host") << hosts << 1 << QStringLiteral("В списке хостов 1 неверное регулярное выражение: ");
    QTest::newRow("3 hosts") << hosts << 3 << QStringLiteral("В списке хостов 3 неверных регулярных выражения: ");
    QTest::newRow("5 hosts") << hosts << 5 << QStringLiteral("В списке хостов 5 неверных регулярных выражений: ");
    QTest::newRow("12 hosts") << hosts << 12 << QStringLiteral("В списке хостов 12 неверных регулярных выражений: ");
    QTest::newRow("21 hosts") << hosts << 21 << QStringLiteral("В списке хостов 21 неверное регулярное выражение: ");
    QTest::newRow("22 services") << services << 22
                                 << QStringLiteral("В списке сервисов 22 неверных регулярных выражения: ");
}

void tst_Localization::pluralFormsOfInvalidPatterns()
{
    QFETCH(int, rule);
    QFETCH(int, count);
    QFETCH(QString, text);

    writeSettings(false);
    Vigitray agent;
    const QStringList invalid(count, QStringLiteral("("));
    const QString message = ProfileChecks::invalidListText(ProfileChecks::Rule(rule), invalid);
    QCOMPARE(message, text + ProfileChecks::quotedItems(invalid));
}

void tst_Localization::catalogueInApplicationDirectoryWins_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("tabText");
    QTest::addColumn<QStringList>("buttons");

    // Each catalogue is looked up on its own: the user's replaces the
    // built-in one of its kind (whole, so texts it lacks stay English) and
    // leaves the other alone.
    QTest::newRow("program") << QStringLiteral("VigitrayLang_ru.qm")
                             << QStringList{installing, commonFallback, commonResource}
                             << QStringLiteral("Серверы (свой перевод)") << russianButtons;
    QTest::newRow("toolkit") << QStringLiteral("qt_ru.qm")
                             << QStringList{installing, programFallback, programResource}
                             << QStringLiteral("Настройки серверов")
                             << QStringList{QStringLiteral("&Да (свой перевод)"), QStringLiteral("&No"),
                                            QStringLiteral("Cancel")};
}

void tst_Localization::catalogueInApplicationDirectoryWins()
{
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    QFETCH(QString, tabText);
    QFETCH(QStringList, buttons);

    QVERIFY(QDir().mkpath(appDirPath()));
    QVERIFY(QFile::copy(QStringLiteral(VIGITRAY_USER_CATALOGUES_DIR "/") + file, appDirPath() + QLatin1Char('/') + file));
    writeSettings(false);
    DirectoryLog log;
    Vigitray agent;
    QCOMPARE(log.lines(), lines);
    QCOMPARE(agent.configurationWindow().form().tabMain->tabText(0), tabText);
    QCOMPARE(standardButtonTexts(), buttons);
}

// "Disable localization" ticked and confirmed with OK turns the open window
// English at once, and back; the option is written only when it changed.
void tst_Localization::switchingLocalizationWithOk()
{
    writeSettings(false);
    BoxReader boxes(QMessageBox::Ok);
    Vigitray agent;
    Ui::VigitrayClass &ui = agent.configurationWindow().form();
    agent.configurationWindow().showAndReadConfig();
    QVERIFY(agent.configurationWindow().isVisible());
    QCOMPARE(programTexts(agent), russianProgramTexts);
    QCOMPARE(ui.cboxProfileName->currentText(), QStringLiteral("Lab"));

    // OK with the box as it was: the stored option is not touched.
    store().remove(QStringLiteral("CommonSettings/DisableLocalization"));
    QTest::mouseClick(ui.btnOk, Qt::LeftButton);
    QVERIFY(!agent.configurationWindow().isVisible());
    QVERIFY(!store().contains(QStringLiteral("CommonSettings/DisableLocalization")));
    QCOMPARE(programTexts(agent), russianProgramTexts);

    struct Step
    {
        bool disable;
        QStringList programTexts;
        QStringList buttons;
        QString line;
    };
    const QList<Step> steps{{true, englishProgramTexts, englishButtons, QStringLiteral("Uninstall translators.")},
                            {false, russianProgramTexts, russianButtons, installing}};
    for (const Step &step : steps) {
        agent.configurationWindow().showAndReadConfig();
        ui.tabMain->setCurrentIndex(1);
        QVERIFY(ui.cbDisableLocalization->isChecked() != step.disable);
        ui.cbDisableLocalization->click();
        QCOMPARE(ui.cbDisableLocalization->isChecked(), step.disable);

        DirectoryLog log;
        QTest::mouseClick(ui.btnOk, Qt::LeftButton);
        QVERIFY(log.lines().contains(step.line));
        QCOMPARE(programTexts(agent), step.programTexts);
        QCOMPARE(standardButtonTexts(), step.buttons);
        QCOMPARE(store().value(QStringLiteral("CommonSettings/DisableLocalization")).toBool(), step.disable);
        // The profile in the form is the same, and it was saved with OK.
        QCOMPARE(ui.cboxProfileName->currentText(), QStringLiteral("Lab"));
        QCOMPARE(agent.serverSessions().size(), 1);
    }
    QCOMPARE(boxes.boxes.size(), 0);
}

// A sound of the user's own stays; a deleted one is back at the next load.
void tst_Localization::ownSoundIsKeptAndMissingOneRestored()
{
    const QByteArray ownSound = contentsOf(QStringLiteral(":/sounds/HostDown.wav"));
    const QByteArray builtInUp = contentsOf(QStringLiteral(":/sounds/HostUp.wav"));
    const QByteArray builtInDown = contentsOf(QStringLiteral(":/sounds/HostDown.wav"));
    QVERIFY(!builtInUp.isEmpty() && !builtInDown.isEmpty() && builtInUp != builtInDown);

    const QString upPath = appDirPath() + QStringLiteral("/HostUp.wav");
    const QString downPath = appDirPath() + QStringLiteral("/HostDown.wav");
    QVERIFY(QDir().mkpath(appDirPath()));
    {
        QFile own(upPath);
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write(ownSound); // the problem sound, chosen for recoveries too
    }
    QVERIFY(QFile::setPermissions(upPath, QFile::ReadOwner));
    const QDateTime ownModified = QFileInfo(upPath).lastModified();

    writeSettings(true);
    Vigitray agent;
    QCOMPARE(contentsOf(upPath), ownSound);
    QCOMPARE(QFileInfo(upPath).lastModified(), ownModified);
    QVERIFY(!QFileInfo(upPath).permissions().testFlag(QFile::WriteOwner));
    QCOMPARE(contentsOf(downPath), builtInDown);
    // The copy is the user's to replace.
    QVERIFY(QFileInfo(downPath).permissions().testFlag(QFile::WriteOwner));

    QVERIFY(QFile::remove(downPath));
    QList<ServerConfig> profiles;
    QVERIFY(agent.loadConfiguration(profiles));
    QCOMPARE(contentsOf(downPath), builtInDown);
    QCOMPARE(contentsOf(upPath), ownSound);
    PlaybackLog problemSound(agent.trayAlerts(), false);
    PlaybackLog recoverySound(agent.trayAlerts(), true);
    agent.trayAlerts().announceStatusChange(agent.serverSessions().first()->config(), hostDown(QStringLiteral("web01")));
    NagiosObjectInfo up = hostDown(QStringLiteral("web01"));
    up.objectState = 1;
    agent.trayAlerts().announceStatusChange(agent.serverSessions().first()->config(), up);
    QCOMPARE(problemSound.sources, QList<QUrl>{QUrl::fromLocalFile(downPath)});
    QCOMPARE(recoverySound.sources, QList<QUrl>{QUrl::fromLocalFile(upPath)});
}

// The home has no room for ~/.Morrowick: as root, for whom permission bits
// do not count, the way is blocked by a plain file of that name. The sounds
// go to the temporary directory and play from there.
void tst_Localization::homeRefusingTheDirectoryUsesTemp()
{
    {
        QFile blocker(QDir::homePath() + QStringLiteral("/.Morrowick"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QVERIFY(!QDir().mkpath(appDirPath()));

    writeSettings(true);
    DirectoryLog log;
    Vigitray agent;
    QCOMPARE(log.lines(),
             (QStringList{creating,
                          QStringLiteral("Can't create application directory. Using system TEMP directory as application "
                                         "directory"),
                          QStringLiteral("Uninstall translators.")}));
    const QString downPath = tempDir + QStringLiteral("/HostDown.wav");
    const QString upPath = tempDir + QStringLiteral("/HostUp.wav");
    QCOMPARE(contentsOf(downPath), contentsOf(QStringLiteral(":/sounds/HostDown.wav")));
    QCOMPARE(contentsOf(upPath), contentsOf(QStringLiteral(":/sounds/HostUp.wav")));
    QVERIFY(!QFileInfo::exists(appDirPath()));

    // A host goes down: the problem sound is the copy in the temporary directory.
    QCOMPARE(agent.serverSessions().size(), 1);
    PlaybackLog playback(agent.trayAlerts(), false);
    emit agent.serverSessions().first()->newDataAvailable({hostDown(QStringLiteral("web01"))});
    QCOMPARE(playback.sources, QList<QUrl>{QUrl::fromLocalFile(downPath)});
    QTRY_VERIFY_WITH_TIMEOUT(playback.playedThrough(), 15000);
}

void tst_Localization::burstSummaryInRussian_data()
{
    QTest::addColumn<int>("hostsDown");
    QTest::addColumn<int>("services");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");

    // Russian has a form for 1 (and 21, 31...), one for 2 to 4, one for the rest.
    QTest::newRow("1 and 21") << 1 << 21 << QStringLiteral("1 хост недоступен, 21 служба с проблемой")
                              << QStringLiteral("22 изменения статуса");
    QTest::newRow("3 and 2") << 3 << 2 << QStringLiteral("3 хоста недоступны, 2 службы с проблемами")
                             << QStringLiteral("5 изменений статуса");
    QTest::newRow("74 and 1057") << 74 << 1057
                                 << QStringLiteral("74 хоста недоступны, 1\u00a0057 служб с проблемами")
                                 << QStringLiteral("1\u00a0131 изменение статуса");
}

// The summary of a burst, and its window, speak Russian with the right plural forms.
void tst_Localization::burstSummaryInRussian()
{
    QFETCH(int, hostsDown);
    QFETCH(int, services);
    QFETCH(QString, text);
    QFETCH(QString, title);

    writeSettings(false);
    Vigitray agent;
    QList<NagiosObjectInfo> news;
    for (int i = 0; i < hostsDown; ++i)
        news << hostDown(QStringLiteral("host%1").arg(i));
    NagiosObjectInfo service = hostDown(QStringLiteral("HTTP:web01"));
    service.objectType = 1;
    service.objectStatus = QStringLiteral("CRITICAL");
    news.append(QList<NagiosObjectInfo>(services, service));

    const AnnouncementBurst burst(news);
    QCOMPARE(burst.text(), text);
    QCOMPARE(burst.title(), title);
    ServerConfig config;
    config.ProfileName = QStringLiteral("Lab");
    QPointer<SummaryWindow> window = new SummaryWindow(burst, config, QPoint(100, 100));
    QCOMPARE(window->showListButton()->text(), QStringLiteral("Показать список"));
    window->close();
}

void tst_Localization::profileAndStaleTextsInRussian_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Built in the test function: the catalogues are installed by the agent.
    QTest::newRow("tray message, one profile") << "message 1" << "Имя: web01\nСтатус: DOWN";
    QTest::newRow("tray message, two profiles")
        << "message 2" << "Профиль 'Lab' (nagios.lab:443)\nИмя: web01\nСтатус: DOWN";
    QTest::newRow("burst, two profiles") << "burst 2" << "Профиль 'Lab' (nagios.lab:443)\n1 хост недоступен";
    QTest::newRow("menu heading of a profile without answer")
        << "heading" << "Проблемные сервисы: Lab — нет ответа с 21:05";
    QTest::newRow("tray menu line") << "menu line" << "Lab: нет ответа с 21:05";
}

// The profile's line in announcements and the marks of a profile without
// answer, in Russian.
void tst_Localization::profileAndStaleTextsInRussian()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    writeSettings(false);
    Vigitray agent;
    ServerConfig config;
    config.ProfileName = QStringLiteral("Lab");
    config.ServerAddress = QStringLiteral("nagios.lab");
    config.ServerPort = QStringLiteral("443");
    config.UseHTTPS = true;
    config.applyEffectiveValues();
    const QDateTime since(QDate(2026, 12, 16), QTime(21, 5, 40));
    QString shown;
    if (text.startsWith(QLatin1String("message"))) {
        shown = AlertTexts::trayMessageText(hostDown(QStringLiteral("web01")), config, text.right(1).toInt());
    } else if (text == QLatin1String("burst 2")) {
        shown = AlertTexts::withProfileHeading(AnnouncementBurst({hostDown(QStringLiteral("web01"))}).text(), config, 2);
    } else if (text == QLatin1String("heading")) {
        ObjectsMenuModel::ProfileProblems profile{config, true, {}, {}, since};
        shown = ObjectsMenuModel::build({profile}, 2).at(1).text;
    } else {
        AlertTexts::ProfileState state;
        state.name = config.ProfileName;
        state.lastKnown = true;
        state.noAnswerSince = since;
        shown = AlertTexts::staleProfileLines({state}).value(0);
    }
    QCOMPARE(shown, expected);
}

VIGITRAY_TEST_MAIN(tst_Localization)
#include "tst_Localization.moc"
