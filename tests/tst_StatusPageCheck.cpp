// Which answers of a server count as status pages: captured pages of a real
// Nagios 4 (with and without rows, its error pages) and pages of other kinds.
#include "ServerConfig.h"
#include "StatusPageCheck.h"
#include "StatusPageScanner.h"
#include "TestMain.h"

#include <QFile>
#include <QtTest>

namespace {

QString capturedPage(const QString &file)
{
    QFile page(QStringLiteral(VIGITRAY_TESTS_DIR "/data/") + file);
    if (!page.open(QIODevice::ReadOnly))
        qFatal("missing test page %s", qPrintable(page.fileName()));
    return QString::fromUtf8(page.readAll());
}

const char loginPage[] =
    "<!DOCTYPE html>\n<html><head><title>Sign in</title></head>\n<body>\n"
    "<form method='post' action='/sso/login'>\n<input name='user'> <input type='password' name='password'>\n"
    "<button>Sign in</button>\n</form>\n</body></html>\n";

} // namespace

class tst_StatusPageCheck : public QObject
{
    Q_OBJECT

private slots:
    void pages_data();
    void pages();
};

void tst_StatusPageCheck::pages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("services");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("statusPage");
    QTest::addColumn<QString>("nagiosError");

    const auto page = capturedPage;
    QTest::newRow("hosts, many rows") << page("nagios4-hosts.html") << false << 4 << true << QString();
    // Four problems, one of them UNKNOWN, which the default flags do not
    // report: read all the same (as not reported).
    QTest::newRow("services, many rows") << page("nagios4-services.html") << true << 4 << true << QString();
    QTest::newRow("hosts, handled rows") << page("nagios4-hosts-handled.html") << false << 5 << true << QString();
    QTest::newRow("hosts, no rows") << page("nagios4-hosts-none.html") << false << 0 << true << QString();
    QTest::newRow("services, no rows") << page("nagios4-services-none.html") << true << 0 << true << QString();
    QTest::newRow("status data unreadable (Nagios restarting or down)")
        << page("nagios4-error-no-status.html") << false << 0 << false
        << QStringLiteral("Error: Could not read host and service status information!");
    QTest::newRow("object data unreadable")
        << page("nagios4-error-no-objects.html") << true << 0 << false
        << QStringLiteral("Error: Could not read object configuration data!");
    // A user the CGIs show nothing: no rows, but not because all is well.
    QTest::newRow("user not authorized for any host")
        << page("nagios4-hosts-not-authorized.html") << false << 0 << false
        << QStringLiteral("It appears as though you do not have permission to view information for any of the hosts you requested...");
    QTest::newRow("login page in front of the CGIs")
        << QString::fromLatin1(loginPage) << false << 0 << false << QString();
    QTest::newRow("blank page") << QStringLiteral("\n\n") << true << 0 << false << QString();
    // A page of another kind that the user's own expression reads keeps working.
    QTest::newRow("another page with rows the expression reads")
        << QStringLiteral("<ul>\n<td class='statusHOSTDOWN'><a href='x.cgi?host=a'>a</a>\n</ul>\n") << false << 1
        << true << QString();
}

void tst_StatusPageCheck::pages()
{
    QFETCH(QString, page);
    QFETCH(bool, services);
    QFETCH(int, rows);

    ServerConfig config;
    config.applyEffectiveValues();
    const StatusPageScanner scanner =
        services ? StatusPageScanner::forServices(config) : StatusPageScanner::forHosts(config);
    const qsizetype matched = scanner.scan(page).size();
    QCOMPARE(matched, qsizetype(rows));

    const StatusPageCheck verdict = StatusPageCheck::check(page, matched);
    QTEST(verdict.isStatusPage(), "statusPage");
    QTEST(verdict.nagiosError(), "nagiosError");
}

VIGITRAY_TEST_MAIN(tst_StatusPageCheck)
#include "tst_StatusPageCheck.moc"
