// The Icinga 2 sandbox the integration tests stand on: it answers on its own
// CA's certificate, knows its users and their rights, takes the states a test
// sets, and keeps them over a stop and start.
#include "IcingaObjectsReader.h"
#include "IcingaSandbox.h"
#include "TestMain.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QtTest>

// The slots run in the order they are declared against one shared sandbox, and the later ones
// build on the states the earlier ones leave. initTestCase starts the server;
// statesSetThroughTheApi then puts a service of web01 and a host into problem states, which
// stateSurvivesAStopAndStart acknowledges and reads back after a restart. Run alone, that last
// slot would lack the problems it expects. Results come back through out-parameters: an HTTP
// status from the API calls, an error text from the steps that can fail.
class tst_IcingaSandbox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answersOnItsOwnCertificateOnly();
    void usersAndTheirRights();
    void statesSetThroughTheApi();
    void stateSurvivesAStopAndStart();

private:
    IcingaSandbox sandbox;
};

void tst_IcingaSandbox::initTestCase()
{
    QString error;
    // A failure here makes Qt Test skip all the other slots, so none of them has to check that the
    // server is up.
    QVERIFY2(sandbox.start(&error), qPrintable(error));
}

void tst_IcingaSandbox::answersOnItsOwnCertificateOnly()
{
    // Trusting only the foreign CA, the TLS check must fail.
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(QStringLiteral("https://127.0.0.1:%1/v1").arg(sandbox.port()))};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // This replaces the whole list of trusted CAs for the request, so the system's own do not
    // count either.
    tls.setCaCertificates(QSslCertificate::fromPath(sandbox.foreignCaCertificate()));
    request.setSslConfiguration(tls);
    QNetworkReply *reply = network.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(30000));
    // A server that is down would give another error, so this very code shows that something
    // answered and its certificate was refused.
    QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
    delete reply;

    int status = 0;
    // The counterpart: the sandbox's own call to the same path must succeed, so the refusal above
    // came from the CA.
    sandbox.api("GET", QStringLiteral("/v1"), QByteArray(), &status, IcingaSandbox::userVigitray);
    QCOMPARE(status, 200);
    // No password in any file but the users' own, readable by their owner only.
    QFile users(sandbox.dir() + QStringLiteral("/users"));
    // The mask keeps just the two read bits: mode 0600 leaves nothing and passes, 0640 leaves
    // ReadGroup and fails.
    QCOMPARE(users.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
}

void tst_IcingaSandbox::usersAndTheirRights()
{
    const QByteArray query = IcingaObjectsReader::requestBody(IcingaObjectsReader::Services);
    int status = 0;
    sandbox.api("POST", IcingaObjectsReader::requestPath(IcingaObjectsReader::Services), query, &status,
                IcingaSandbox::userVigitray);
    QCOMPARE(status, 200);
    const QByteArray refused = sandbox.api("POST", IcingaObjectsReader::requestPath(IcingaObjectsReader::Services),
                                           query, &status, IcingaSandbox::userLimited);
    QVERIFY2(status == 404 || status == 403, refused.constData());
    // A 404 could also mean a wrong path, so its body has to name the missing permission; a 403 is
    // enough by itself.
    QVERIFY(refused.contains("objects/query/") || status == 403);
    QVERIFY(sandbox.password(IcingaSandbox::userVigitray) != sandbox.password(IcingaSandbox::userLimited));
}

void tst_IcingaSandbox::statesSetThroughTheApi()
{
    QString error;
    QVERIFY2(sandbox.setServiceState(IcingaSandbox::hostWeb01, QStringLiteral("HTTP"), QStringLiteral("CRITICAL"),
                                     QStringLiteral("HTTP CRITICAL - sandbox"), &error),
             qPrintable(error));
    // Icinga counts service states from 0 for OK over 1 for WARNING to 2 for CRITICAL; in
    // state_type, 0 is soft and 1 is hard.
    QCOMPARE(sandbox.attribute(IcingaSandbox::hostWeb01, QStringLiteral("HTTP"), QStringLiteral("state")).toInt(), 2);
    QCOMPARE(sandbox.attribute(IcingaSandbox::hostWeb01, QStringLiteral("HTTP"), QStringLiteral("state_type")).toInt(), 1);
    // IMAP takes three results to turn hard.
    QVERIFY2(sandbox.setServiceState(IcingaSandbox::hostMailServer, QStringLiteral("IMAP"), QStringLiteral("WARNING"),
                                     QString(), &error),
             qPrintable(error));
    QCOMPARE(sandbox.attribute(IcingaSandbox::hostMailServer, QStringLiteral("IMAP"), QStringLiteral("state_type")).toInt(), 0);
    QVERIFY2(sandbox.setHostState(IcingaSandbox::hostRndLab, QStringLiteral("DOWN"), QString(), &error), qPrintable(error));
    // An empty service name asks for the host itself, where 1 means down and not WARNING.
    QCOMPARE(sandbox.attribute(IcingaSandbox::hostRndLab, QString(), QStringLiteral("state")).toInt(), 1);
    QVERIFY(!sandbox.setServiceState(IcingaSandbox::hostWeb01, QStringLiteral("HTTP"), QStringLiteral("BROKEN"), QString(), &error));
}

void tst_IcingaSandbox::stateSurvivesAStopAndStart()
{
    int status = 0;
    sandbox.api("POST", QStringLiteral("/v1/actions/acknowledge-problem"),
                R"({"type":"Service","service":"web01!HTTP","author":"test","comment":"on it"})", &status);
    QCOMPARE(status, 200);
    QString error;
    QVERIFY2(sandbox.pause(&error), qPrintable(error));
    // status still holds 200 from the acknowledgement, so the 0 below must have been written by
    // this call, which got no answer.
    sandbox.api("GET", QStringLiteral("/v1"), QByteArray(), &status);
    QCOMPARE(status, 0);
    QVERIFY2(sandbox.resume(&error), qPrintable(error));
    QCOMPARE(sandbox.attribute(IcingaSandbox::hostWeb01, QStringLiteral("HTTP"), QStringLiteral("state")).toInt(), 2);
    QCOMPARE(sandbox.attribute(IcingaSandbox::hostWeb01, QStringLiteral("HTTP"), QStringLiteral("acknowledgement")).toInt(), 1);
    QCOMPARE(sandbox.attribute(IcingaSandbox::hostRndLab, QString(), QStringLiteral("state")).toInt(), 1);
}

VIGITRAY_TEST_MAIN(tst_IcingaSandbox)
#include "tst_IcingaSandbox.moc"
