// A session of an Alertmanager profile against a real Prometheus
// Alertmanager (Debian's prometheus-alertmanager on 127.0.0.1,
// tests/support/alertmanager), alerts posted as Prometheus posts them: the
// first poll, an alert fired and one resolved between polls, a silence made
// in Alertmanager, Alertmanager started again, and silences made by the
// commands. The tests run in order on one session polling every 2 s.
#include "AlertTexts.h"
#include "AlertmanagerSandbox.h"
#include "CommandMenu.h"
#include "CommandSender.h"
#include "ObjectsMenuModel.h"
#include "ServerConfig.h"
#include "ServerSession.h"
#include "SessionNews.h"
#include "TestMain.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A start, a poll, a change seen by a poll only has to come.
constexpr int generousMs = 60000;

// "name STATUS handled | output" for each listed problem, sorted.
QStringList describe(const QList<NagiosObjectInfo> &records)
{
    QStringList out;
    for (const NagiosObjectInfo &info : records)
        out << info.objectName + QLatin1Char(' ') + info.objectStatus + QLatin1Char(' ')
                + QString::number(info.objectHandled) + QStringLiteral(" | ") + info.pluginOutput;
    // Sorting takes the order of the session's list out of the comparison, so expected lists have
    // to be written in sorted order too: DiskFull, HostDown, ProbeFailed.
    out.sort();
    return out;
}

// Starts from the extra labels and then sets the four common ones, so a common name also present
// in `more` is overwritten. For DiskFull this gives five labels: mountpoint, alertname, instance,
// job and severity.
QJsonObject labels(const char *alertname, const QString &instance, const char *severity,
                   const QJsonObject &more = QJsonObject())
{
    QJsonObject out = more;
    out.insert(QStringLiteral("alertname"), QString::fromLatin1(alertname));
    out.insert(QStringLiteral("instance"), instance);
    out.insert(QStringLiteral("job"), QStringLiteral("node"));
    out.insert(QStringLiteral("severity"), QString::fromLatin1(severity));
    return out;
}

// Builds the annotations posted with an alert. The summary text is what comes back as pluginOutput
// after the bar in describe().
QJsonObject summary(const QString &text)
{
    return QJsonObject{{QStringLiteral("summary"), text}};
}

// An alert is identified in Alertmanager by its label set, so the same object has to be used to
// fire it, fire it again, resolve it or silence it. HostDown and HighLoad share the instance web01
// and stay apart by alertname alone.
const QJsonObject hostDown = labels("HostDown", QStringLiteral("web01"), "critical");
const QJsonObject diskFull = labels("DiskFull", QStringLiteral("db01"), "warning",
                                    QJsonObject{{QStringLiteral("mountpoint"), QStringLiteral("/var")}});
// Covers two special cases: an instance with spaces and an ampersand, and the severity "page",
// which the first poll is expected to list as CRITICAL.
const QJsonObject probeFailed = labels("ProbeFailed", QStringLiteral("R&D Lab 2"), "page");
const QJsonObject highLoad = labels("HighLoad", QStringLiteral("web01"), "warning");

// The object names expected from the session: alertname, then labels beyond the common ones in
// braces, then a colon and the instance. Job and severity do not appear, so DiskFull with
// mountpoint /var on db01 becomes "DiskFull {mountpoint=/var}:db01".
const QString hostDownKey = QStringLiteral("HostDown:web01");
const QString diskFullKey = QStringLiteral("DiskFull {mountpoint=/var}:db01");
const QString probeFailedKey = QStringLiteral("ProbeFailed:R&D Lab 2");
const QString highLoadKey = QStringLiteral("HighLoad:web01");

} // namespace

// Qt Test runs the private slots in the order they are declared, and each test relies on what the
// earlier ones left. Three alerts are listed at first, HighLoad makes four, resolving DiskFull
// leaves three, and HostDown then stays silenced to the end. Moving or inserting a slot changes
// the starting state of those after it.
class tst_AlertmanagerSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void firstPollListsTheAlerts();
    void newAlertIsAnnouncedAtTheNextPoll();
    void resolvedAlertIsOneRecovery();
    void silenceMarksTheAlertWithoutNews();
    void recheckIsGreyedInTheCommandMenus();
    void alertmanagerStartedAgainAnnouncesNothing();
    void commandsMakeSilences_data();
    void commandsMakeSilences();
    void recheckIsNotSent();

private:
    bool fireFirstThree(QString *error);
    // startsAt of each alert as Alertmanager lists it, by alertname.
    QHash<QString, qint64> startTimes() const;

    // Declared first so that it is destroyed last: members go in reverse order, and the session
    // polls this server.
    AlertmanagerSandbox alertmanager;
    std::unique_ptr<ServerSession> session;
    // Records newDataAvailable across the tests. Later tests clear it first, so that announced()
    // covers only the polls since then.
    std::unique_ptr<QSignalSpy> news;
};

// Stops at the first alert that cannot be posted, so the error text belongs to that one.
bool tst_AlertmanagerSession::fireFirstThree(QString *error)
{
    return alertmanager.fire(hostDown, summary(QStringLiteral("web01 is unreachable")), error)
        && alertmanager.fire(diskFull, summary(QStringLiteral("Only 4% left on /var")), error)
        && alertmanager.fire(probeFailed, summary(QStringLiteral("Probe of R&D Lab 2 failed")), error);
}

// Asks Alertmanager directly, which gives the tests a value independent of the session. Alerts
// sharing an alertname would overwrite each other here; the four used have different names.
QHash<QString, qint64> tst_AlertmanagerSession::startTimes() const
{
    QHash<QString, qint64> out;
    const QJsonArray alerts = QJsonDocument::fromJson(alertmanager.api("GET", QStringLiteral("/api/v2/alerts"))).array();
    for (const QJsonValue &alert : alerts) {
        // Parsed with milliseconds because the result is compared for equality with
        // lastStateChange; dropping the fraction would make them differ.
        const QDateTime since = QDateTime::fromString(alert[QLatin1String("startsAt")].toString(), Qt::ISODateWithMs);
        out.insert(alert[QLatin1String("labels")][QLatin1String("alertname")].toString(), since.toMSecsSinceEpoch());
    }
    return out;
}

void tst_AlertmanagerSession::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariants, which needs their types known to the
    // meta-type system.
    qRegisterMetaType<QList<NagiosObjectInfo>>();
    qRegisterMetaType<ServerSession::InfoMessageType>();
    QString error;
    QVERIFY2(alertmanager.start(&error), qPrintable(QStringLiteral("cannot start the real Alertmanager: ") + error));
    // Fired before a session exists, so the first poll already finds all three.
    QVERIFY2(fireFirstThree(&error), qPrintable(error));
}

void tst_AlertmanagerSession::cleanupTestCase()
{
    // The spy goes before the session it listens to, and both go while the Alertmanager sandbox
    // still exists.
    news.reset();
    session.reset();
}

void tst_AlertmanagerSession::firstPollListsTheAlerts()
{
    session = std::make_unique<ServerSession>(alertmanager.profile(2), true);
    news = std::make_unique<QSignalSpy>(session.get(), &ServerSession::newDataAvailable);
    // Waiting runs the event loop, so more than one poll may have arrived by the time this is
    // checked; hence at least one, not exactly one.
    QTRY_VERIFY_WITH_TIMEOUT(news->size() >= 1, generousMs);
    QVERIFY(!session->isFailed());

    QCOMPARE(describe(session->problemServices()),
             (QStringList{diskFullKey + QStringLiteral(" WARNING 0 | Only 4% left on /var"),
                          hostDownKey + QStringLiteral(" CRITICAL 0 | web01 is unreachable"),
                          probeFailedKey + QStringLiteral(" CRITICAL 0 | Probe of R&D Lab 2 failed")}));
    // Alerts are listed as services, even one called HostDown, so the host list stays empty.
    QVERIFY(session->problemHosts().isEmpty());
    // Since when: Alertmanager's startsAt.
    const QHash<QString, qint64> since = startTimes();
    // The comparison of the whole list above has shown that these keys exist, so the result of
    // find() can be used without a null check.
    QCOMPARE(find(session->problemServices(), hostDownKey)->lastStateChange, since.value(QStringLiteral("HostDown")));
    QCOMPARE(find(session->problemServices(), probeFailedKey)->lastStateChange,
             since.value(QStringLiteral("ProbeFailed")));
    // A name missing from the hash would give 0, so this shows that DiskFull was in Alertmanager's
    // answer.
    QVERIFY(since.value(QStringLiteral("DiskFull")) > 0);
    // The alerts open Alertmanager's own view of them (none has a generator).
    QVERIFY2(find(session->problemServices(), probeFailedKey)
                 ->objectLink.startsWith(QStringLiteral("http://127.0.0.1:%1/#/alerts?").arg(alertmanager.port())),
             qPrintable(find(session->problemServices(), probeFailedKey)->objectLink));

    // The tool tip's counts.
    AlertTexts::ProfileState state;
    state.name = session->config().ProfileName;
    state.counts.hosts = session->problemHostsCount();
    state.counts.services = session->problemServicesCount();
    state.counts.handledServices = session->handledServicesCount();
    state.obtained = QDateTime::currentDateTime();
    const QString toolTip = AlertTexts::toolTip({state});
    QVERIFY2(toolTip.contains(QLatin1String("Problem services: 3")), qPrintable(toolTip));
}

void tst_AlertmanagerSession::newAlertIsAnnouncedAtTheNextPoll()
{
    // If the first test did not create the session, this ends the test here instead of using a
    // null pointer below.
    QVERIFY(session);
    news->clear();
    QString error;
    QVERIFY2(alertmanager.fire(highLoad, summary(QStringLiteral("Load 12")), &error), qPrintable(error));
    // In these strings a leading 0 stands for a new problem and a leading 1 for a recovery,
    // followed by the object name and its status.
    QTRY_VERIFY_WITH_TIMEOUT(announced(*news).contains(QStringLiteral("0 ") + highLoadKey + QStringLiteral(" WARNING")),
                             generousMs);
    // A few more polls: once only.
    QTest::qWait(5000);
    // Compares everything announced since the clear, so a repeat or news of another alert fails
    // too. Five seconds at a 2 s interval leave room for about two further polls.
    QCOMPARE(announced(*news), QStringList{QStringLiteral("0 ") + highLoadKey + QStringLiteral(" WARNING")});
}

void tst_AlertmanagerSession::resolvedAlertIsOneRecovery()
{
    QVERIFY(session);
    news->clear();
    QString error;
    QVERIFY2(alertmanager.resolve(diskFull, &error), qPrintable(error));
    // A recovery is announced with the status the alert had while firing, here WARNING.
    const QString recovery = QStringLiteral("1 ") + diskFullKey + QStringLiteral(" WARNING");
    QTRY_VERIFY_WITH_TIMEOUT(announced(*news).contains(recovery), generousMs);
    QTest::qWait(5000);
    QCOMPARE(announced(*news), QStringList{recovery});
    // A resolved alert leaves the list altogether; it does not stay there with a good status.
    QVERIFY(!find(session->problemServices(), diskFullKey));
}

void tst_AlertmanagerSession::silenceMarksTheAlertWithoutNews()
{
    QVERIFY(session);
    news->clear();
    QVERIFY(!alertmanager.silence(hostDown, QStringLiteral("on it")).isEmpty());
    // The alert is looked up anew at each try, and the null check comes first, so a moment without
    // it in the list means more waiting and not a crash.
    QTRY_VERIFY_WITH_TIMEOUT(find(session->problemServices(), hostDownKey)
                                 && find(session->problemServices(), hostDownKey)->objectHandled
                                     == NagiosObjectInfo::Silenced,
                             generousMs);
    QTest::qWait(5000);
    QCOMPARE(announced(*news), QStringList());
    // HostDown is the one silenced alert of the three still listed; ProbeFailed and HighLoad are
    // untouched.
    QCOMPARE(session->handledServicesCount(), 1);

    // Shown as a handled problem in the left-click list.
    ObjectsMenuModel::ProfileProblems problems;
    problems.config = session->config();
    problems.services = session->problemServices();
    QStringList entries;
    for (const ObjectsMenuModel::Entry &entry : ObjectsMenuModel::build({problems}, 0)) {
        // Entries that are not objects are skipped, and of an object's text only the part before
        // the first tab is kept.
        if (entry.isObject())
            entries << entry.text.section(QLatin1Char('\t'), 0, 0);
    }
    QVERIFY2(entries.filter(QStringLiteral("HostDown:web01 (silenced)")).size() == 1, qPrintable(entries.join(u'\n')));
}

void tst_AlertmanagerSession::recheckIsGreyedInTheCommandMenus()
{
    QVERIFY(session);
    // The same sentence is expected as the sender's error text in recheckIsNotSent(), so both have
    // to change together.
    const QString why = QStringLiteral("Alertmanager has nothing to recheck: Prometheus evaluates its rules on its own.");
    ObjectsMenuModel::ProfileProblems problems;
    problems.config = session->config();
    problems.services = session->problemServices();
    // The same problems are shown a second time under a Nagios configuration. Only the server type
    // differs, so it must be what greys the command.
    ServerConfig nagios = problems.config;
    nagios.ServerType = ServerConfig::NagiosServer;
    ObjectsMenuModel::ProfileProblems asNagios = problems;
    asNagios.config = nagios;
    int objects = 0;
    for (const ObjectsMenuModel::Entry &entry : ObjectsMenuModel::build({problems, asNagios}, 0)) {
        if (!entry.isObject())
            continue;
        // Counted from 1: with three problems, objects 1 to 3 belong to the Alertmanager profile
        // and 4 to 6 to the Nagios one.
        ++objects;
        CommandMenu menu(entry.text, entry.datum);
        // Called for both profiles: an empty reason has to leave the command enabled with its
        // usual tool tip, as the Nagios half checks.
        menu.declineRecheck(entry.noRecheck);
        // The Alertmanager profile's entries come first.
        const bool alertmanager = objects <= problems.services.size();
        QCOMPARE(entry.noRecheck, alertmanager ? why : QString());
        QCOMPARE(menu.commandAction(CommandKind::RecheckNow)->isEnabled(), !alertmanager);
        QCOMPARE(menu.commandAction(CommandKind::RecheckNow)->toolTip(), alertmanager ? why : QStringLiteral("Recheck now"));
        QVERIFY(menu.commandAction(CommandKind::Acknowledge)->isEnabled());
    }
    // Without this count the test would pass if the menu held no objects, since the checks in the
    // loop would not run. Three problems in two profiles make 6.
    QCOMPARE(objects, 2 * int(problems.services.size()));
}

void tst_AlertmanagerSession::alertmanagerStartedAgainAnnouncesNothing()
{
    QVERIFY(session);
    news->clear();
    // Includes the handled mark of HostDown, so the last comparison also requires its silence to
    // be in force after the restart.
    const QStringList listed = describe(session->problemServices());
    QString error;
    QVERIFY2(alertmanager.pause(&error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(session->isFailed(), generousMs);
    // A failed poll keeps the last known list; emptying it would look like every alert had
    // recovered.
    QCOMPARE(describe(session->problemServices()), listed);
    QVERIFY2(alertmanager.resume(&error), qPrintable(error));
    // Prometheus posts its firing alerts again; DiskFull stays resolved.
    QVERIFY2(alertmanager.fire(hostDown, summary(QStringLiteral("web01 is unreachable")), &error), qPrintable(error));
    QVERIFY2(alertmanager.fire(probeFailed, summary(QStringLiteral("Probe of R&D Lab 2 failed")), &error),
             qPrintable(error));
    QVERIFY2(alertmanager.fire(highLoad, summary(QStringLiteral("Load 12")), &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(!session->isFailed(), generousMs);
    QTest::qWait(5000);
    // Neither the outage nor the return may produce recoveries or new problems for alerts that
    // were firing all along.
    QCOMPARE(announced(*news), QStringList());
    QCOMPARE(describe(session->problemServices()), listed);
}

// Each row leaves its alert silenced, and the test requires an unhandled one at its start, so a
// new row needs an alert of its own. HostDown is already silenced by an earlier test.
void tst_AlertmanagerSession::commandsMakeSilences_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonObject>("labels");
    QTest::addColumn<int>("minutes");
    QTest::newRow("acknowledge") << int(CommandKind::Acknowledge) << probeFailedKey << probeFailed << 120;
    QTest::newRow("downtime") << int(CommandKind::ScheduleDowntime) << highLoadKey << highLoad << 45;
}

void tst_AlertmanagerSession::commandsMakeSilences()
{
    QVERIFY(session);
    QFETCH(int, kind);
    QFETCH(QString, key);
    QFETCH(QJsonObject, labels);
    QFETCH(int, minutes);
    // This pointer is used only until the sender is created. After the waits, during which polls
    // go on, the alert is looked up again by its key.
    const NagiosObjectInfo *alert = find(session->problemServices(), key);
    QVERIFY(alert);
    QCOMPARE(alert->objectHandled, int(NagiosObjectInfo::NotHandled));
    news->clear();

    CommandOptions options;
    // The row's name makes the comment unique, for example "on it: downtime". The silence is found
    // by it below, apart from the other row's and from the earlier one whose comment is plain "on
    // it".
    options.comment = QStringLiteral("on it: ") + QString::fromLatin1(QTest::currentDataTag());
    options.durationMinutes = minutes;
    std::unique_ptr<CommandSender> sender(CommandSender::create(session->config(), *alert, CommandKind(kind), options,
                                                                QStringLiteral("tester")));
    // Connected before start(), so that a finish reported during that call is counted as well.
    QSignalSpy finished(sender.get(), &CommandSender::finished);
    sender->start();
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, generousMs);
    QCOMPARE(sender->outcome(), CommandSender::Submitted);

    // One silence with the comment, the author, and that alert's labels as
    // equal matchers, for the time asked.
    QJsonObject made;
    for (const QJsonValue &silence : QJsonDocument::fromJson(alertmanager.api("GET", QStringLiteral("/api/v2/silences"))).array()) {
        if (silence[QLatin1String("comment")].toString() == options.comment)
            made = silence.toObject();
    }
    QVERIFY(!made.isEmpty());
    QCOMPARE(made.value(QLatin1String("createdBy")).toString(), QStringLiteral("tester"));
    // Collected by name so that the order of the matchers does not matter. The comparison then
    // demands the alert's full label set: a missing label would widen the silence to other alerts,
    // and an extra one could keep it from matching.
    QJsonObject matched;
    for (const QJsonValue &matcher : made.value(QLatin1String("matchers")).toArray()) {
        QVERIFY(matcher[QLatin1String("isEqual")].toBool());
        QVERIFY(!matcher[QLatin1String("isRegex")].toBool());
        matched.insert(matcher[QLatin1String("name")].toString(), matcher[QLatin1String("value")]);
    }
    QCOMPARE(matched, labels);
    // Alertmanager moves a start it gets a moment late to its own now.
    const QDateTime start = QDateTime::fromString(made.value(QLatin1String("startsAt")).toString(), Qt::ISODateWithMs);
    const QDateTime end = QDateTime::fromString(made.value(QLatin1String("endsAt")).toString(), Qt::ISODateWithMs);
    const qint64 lasts = start.msecsTo(end);
    // The length may fall short by less than 10 s but may not exceed what was asked. For 120
    // minutes it must be above 7190000 ms and at most 7200000 ms; for 45 minutes, above 2690000
    // and at most 2700000.
    QVERIFY2(lasts <= qint64(minutes) * 60000 && lasts > qint64(minutes) * 60000 - 10000,
             qPrintable(QString::number(lasts)));

    // The next polls show it silenced, and tell nothing.
    QTRY_VERIFY_WITH_TIMEOUT(find(session->problemServices(), key)
                                 && find(session->problemServices(), key)->objectHandled == NagiosObjectInfo::Silenced,
                             generousMs);
    QTest::qWait(3000);
    QCOMPARE(announced(*news), QStringList());
}

void tst_AlertmanagerSession::recheckIsNotSent()
{
    // Refused silences are read in tst_Silences: Alertmanager 0.25 takes
    // every silence this program can make.
    QVERIFY(session);
    // HostDown is silenced by now but still listed, so it can be found here.
    const NagiosObjectInfo *alert = find(session->problemServices(), hostDownKey);
    QVERIFY(alert);
    CommandOptions options;
    options.comment = QStringLiteral("now");
    std::unique_ptr<CommandSender> sender(CommandSender::create(session->config(), *alert, CommandKind::RecheckNow,
                                                                options, QStringLiteral("tester")));
    QSignalSpy finished(sender.get(), &CommandSender::finished);
    sender->start();
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, generousMs);
    // A command that is declined still ends with finished(), and the reason is then read from
    // errorText(). A caller can wait for the same signal in both cases and tell them apart by the
    // outcome.
    QCOMPARE(sender->outcome(), CommandSender::Failed);
    QCOMPARE(sender->errorText(),
             QStringLiteral("Alertmanager has nothing to recheck: Prometheus evaluates its rules on its own."));
}

VIGITRAY_TEST_MAIN(tst_AlertmanagerSession)
#include "tst_AlertmanagerSession.moc"
