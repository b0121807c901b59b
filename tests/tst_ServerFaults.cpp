// Servers that misbehave the way real ones do after weeks of running: they
// accept and never answer, stall or close in the middle of a page, answer with
// login and error pages, send huge or endless bodies. The session must report
// each the way its error rules say, keep polling, and never block the GUI
// thread or exhaust memory.
#include "ServerConfig.h"
#include "ServerSession.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

enum class Fault {
    NeverAnswer,
    StallMidBody,
    CloseMidBody,
    LoginPage401,
    RedirectToLogin,
    ErrorPage503,
    HugePage,
    EndlessBody,
};

const QByteArray downRow = "<td align=left valign=center class='statusHOSTDOWN'>"
                           "<a href='extinfo.cgi?type=1&host=web01' title='192.0.2.1'>web01</a>&nbsp;</td>\n";

// Answers every request with one kind of misbehaviour.
class FaultyServer : public QTcpServer
{
public:
    explicit FaultyServer(Fault fault)
        : fault(fault)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                sockets.append(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
    }

    int requests = 0;

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &buffer = buffers[socket];
        buffer += socket->readAll();
        while (buffer.contains("\r\n\r\n")) {
            buffer.remove(0, buffer.indexOf("\r\n\r\n") + 4);
            ++requests;
            respond(socket);
        }
    }

    void respond(QTcpSocket *socket)
    {
        switch (fault) {
        case Fault::NeverAnswer:
            break;
        case Fault::StallMidBody:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<html>\n"
                          + downRow);
            break;
        case Fault::CloseMidBody:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<html>\n"
                          + downRow);
            socket->flush();
            socket->disconnectFromHost();
            break;
        case Fault::LoginPage401:
            page(socket, "401 Unauthorized",
                 "<html><body><form action='/login'>User <input name=u> Password <input type=password name=p>"
                 "</form></body></html>\n",
                 "WWW-Authenticate: Basic realm=\"Nagios Access\"\r\n");
            break;
        case Fault::RedirectToLogin:
            page(socket, "302 Found", "<html><a href='/sso/login'>login</a></html>\n",
                 "Location: /sso/login?next=/nagios/\r\n");
            break;
        case Fault::ErrorPage503:
            page(socket, "503 Service Unavailable",
                 "<html><h1>Service Unavailable</h1><p>The server is temporarily unable.</p></html>\n");
            break;
        case Fault::HugePage: {
            // About 50 MB: a real row near the end of a lot of filler.
            QByteArray body = "<html>\n";
            const QByteArray filler = "<tr><td class='statusEven'>" + QByteArray(90, 'x') + "</td></tr>\n";
            body.reserve(52 * 1024 * 1024);
            while (body.size() < 50 * 1024 * 1024)
                body += filler;
            body += downRow + "</html>\n";
            page(socket, "200 OK", body);
            break;
        }
        case Fault::EndlessBody:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n");
            feedForever(socket);
            break;
        }
    }

    static void page(QTcpSocket *socket, const QByteArray &status, const QByteArray &body,
                     const QByteArray &extraHeaders = QByteArray())
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body);
    }

    // About 200 MiB a second, fast enough to reach the limit in moments and
    // slow enough that the reading side is never left with gigabytes in
    // flight when a loaded machine slows it down.
    static void feedForever(QTcpSocket *socket)
    {
        static const QByteArray chunk = [] {
            const QByteArray data(1024 * 1024, 'y');
            return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
        }();
        auto *pump = new QTimer(socket);
        connect(pump, &QTimer::timeout, socket, [socket] {
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 8 * 1024 * 1024)
                socket->write(chunk);
        });
        pump->start(5);
    }

    Fault fault;
    QList<QPointer<QTcpSocket>> sockets;
    QHash<QTcpSocket *, QByteArray> buffers;
};

int countedErrors = 0;
QtMessageHandler previousHandler = nullptr;

void countErrors(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("Inc httpErrorsCount"))
        ++countedErrors;
    if (previousHandler)
        previousHandler(type, context, message);
}

ServerConfig configFor(quint16 port)
{
    ServerConfig config;
    config.ProfileName = QStringLiteral("Faulty");
    config.ServerAddress = QStringLiteral("127.0.0.1");
    config.ServerPort = QString::number(port);
    config.RequestPeriod = 15;
    config.UseHTTPAuth = true;
    config.Login = QStringLiteral("nagiosadmin");
    config.Password = QStringLiteral("wrong");
    config.EnableSrvcsMonitoring = false; // one request per poll keeps the counting plain
    config.applyEffectiveValues();
    config.ConfigValid = true;
    return config;
}

void tick(ServerSession &session)
{
    QVERIFY(QMetaObject::invokeMethod(&session, "processTimer"));
}

} // namespace

class tst_ServerFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(countErrors); }
    void cleanup() { QCOMPARE(ServerSession::activeSessionsCount, 0); }

    void countedThenReported_data();
    void countedThenReported();
    void loginPageWithRefusedPasswordIsFatalOnce();
    void hugePageIsReadWhole();
    void endlessBodyEndsAsAnError();
};

void tst_ServerFaults::countedThenReported_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("ticksPerPoll");
    QTest::addColumn<QString>("message");
    const QString timedOut = QStringLiteral(
        "HTTP error ocurred: connection is timed out.\nMonitoring for this profile is impossible.");
    // With a 15 s period a poll that never ends is given up at the second tick.
    QTest::newRow("accepts and never answers") << int(Fault::NeverAnswer) << 2 << timedOut;
    QTest::newRow("headers, then stalls mid-body") << int(Fault::StallMidBody) << 2 << timedOut;
    QTest::newRow("closes mid-body") << int(Fault::CloseMidBody) << 1
                                     << QStringLiteral("During the execution of the query\nan error occurred:\n'");
    QTest::newRow("redirect to a login page")
        << int(Fault::RedirectToLogin) << 1
        << QStringLiteral("HTTP error ocurred: server '127.0.0.1' return error 302\n"
                          "Monitoring for this profile is impossible.");
    QTest::newRow("HTML error page")
        << int(Fault::ErrorPage503) << 1
        << QStringLiteral("HTTP error ocurred: server '127.0.0.1' return error 503\n"
                          "Monitoring for this profile is impossible.");
}

void tst_ServerFaults::countedThenReported()
{
    QFETCH(int, fault);
    QFETCH(int, ticksPerPoll);
    QFETCH(QString, message);

    FaultyServer server{Fault(fault)};
    QVERIFY(server.listen(QHostAddress::LocalHost));
    ServerSession session(configFor(server.serverPort()), true);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);

    // Three errors are only counted; the fourth is reported, once.
    const int countedBefore = countedErrors;
    const auto errorsSeen = [&] { return countedErrors - countedBefore + int(info.size()); };
    for (int poll = 1; poll <= 4; ++poll) {
        // A poll that never ends is given up at the second 15 s tick, which
        // also sends the next one; others fail by themselves.
        for (int i = 1; i < ticksPerPoll; ++i)
            tick(session);
        if (ticksPerPoll > 1)
            tick(session);
        QTRY_COMPARE_WITH_TIMEOUT(errorsSeen(), poll, 20000);
        if (ticksPerPoll == 1 && poll < 4)
            tick(session);
    }
    QCOMPARE(countedErrors - countedBefore, 3);
    QCOMPARE(info.size(), 1);
    QCOMPARE(info.at(0).at(1).value<ServerSession::InfoMessageType>(), ServerSession::ErrorMessage);
    QVERIFY2(info.at(0).at(0).toString().startsWith(message), qPrintable(info.at(0).at(0).toString()));
    QVERIFY(session.isFailed());
    QVERIFY(session.isRunning()); // it goes on polling
    QVERIFY(news.isEmpty());

    // Further failures stay silent until the server works again.
    for (int i = 0; i < ticksPerPoll; ++i)
        tick(session);
    QTest::qWait(300);
    QCOMPARE(info.size(), 1);
}

void tst_ServerFaults::loginPageWithRefusedPasswordIsFatalOnce()
{
    FaultyServer server{Fault::LoginPage401};
    QVERIFY(server.listen(QHostAddress::LocalHost));
    ServerConfig config = configFor(server.serverPort());
    config.RequestPeriod = 1;
    ServerSession session(config, true);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, 20000);
    QCOMPARE(info.at(0).at(1).value<ServerSession::InfoMessageType>(), ServerSession::FatalErrorMessage);
    QCOMPARE(info.at(0).at(0).toString(),
             QStringLiteral("HTTP error ocurred: invalid password or username.\nMonitoring for this profile is impossible."));
    // Suspended: no poll for several periods, until start() resumes.
    const int asked = server.requests;
    QTest::qWait(3500);
    QCOMPARE(server.requests, asked);
    QCOMPARE(info.size(), 1);
    session.start();
    QTRY_VERIFY_WITH_TIMEOUT(server.requests > asked, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 2, 10000);
}

void tst_ServerFaults::hugePageIsReadWhole()
{
    FaultyServer server{Fault::HugePage};
    QVERIFY(server.listen(QHostAddress::LocalHost));
    ServerSession session(configFor(server.serverPort()), true);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 1, 60000);
    const auto records = news.at(0).at(0).value<QList<NagiosObjectInfo>>();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().objectName, QStringLiteral("web01"));
}

void tst_ServerFaults::endlessBodyEndsAsAnError()
{
    // The body pours in from a thread of its own: fed from the thread the
    // session reads in, it competed with the reading it is meant to flood,
    // and a poll could stall there for minutes.
    QThread serverThread;
    serverThread.start();
    QObject anchor;
    anchor.moveToThread(&serverThread);
    std::unique_ptr<FaultyServer> server;
    quint16 port = 0;
    QMetaObject::invokeMethod(
        &anchor,
        [&] {
            server = std::make_unique<FaultyServer>(Fault::EndlessBody);
            if (server->listen(QHostAddress::LocalHost))
                port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    const auto stopServer = qScopeGuard([&] {
        QMetaObject::invokeMethod(&anchor, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    });
    QVERIFY(port != 0);
    // The test drives the polls itself. With the usual period the session's
    // own timer gives a poll up as timed out after 30 s, which a busy machine
    // can need before 256 MiB have come in: then only the cap ends a body,
    // however long it takes.
    ServerConfig config = configFor(port);
    config.RequestPeriod = 24 * 3600;
    ServerSession session(config, true);
    QSignalSpy info(&session, &ServerSession::sendInformation);

    // The GUI thread keeps running while the body pours in.
    int heartbeats = 0;
    QTimer heartbeat;
    connect(&heartbeat, &QTimer::timeout, this, [&heartbeats] { ++heartbeats; });
    heartbeat.start(50);

    // Each poll's body is given up at the limit; the fourth time is reported.
    const int countedBefore = countedErrors;
    QElapsedTimer clock;
    clock.start();
    for (int poll = 1; poll <= 4; ++poll) {
        QTRY_COMPARE_WITH_TIMEOUT(countedErrors - countedBefore + int(info.size()), poll, 120000);
        qInfo("poll %d given up after %lld ms", poll, qlonglong(clock.restart()));
        if (poll < 4)
            tick(session);
    }
    QCOMPARE(info.size(), 1);
    QCOMPARE(info.at(0).at(1).value<ServerSession::InfoMessageType>(), ServerSession::ErrorMessage);
    QCOMPARE(info.at(0).at(0).toString(),
             QStringLiteral("HTTP error ocurred: the server's page is larger than 256 MiB.\n"
                            "Monitoring for this profile is impossible."));
    QVERIFY(heartbeats > 10);
    QVERIFY(session.isRunning());
}

VIGITRAY_TEST_MAIN(tst_ServerFaults)
#include "tst_ServerFaults.moc"
