// Servers that misbehave the way real ones do after weeks of running: they
// accept and never answer, stall or close in the middle of a page, answer with
// login and error pages, send huge or endless bodies. The session must report
// each the way its error rules say, keep polling, and never block the GUI
// thread or exhaust memory.
#include "FakeHttpServer.h"
#include "ServerConfig.h"
#include "ServerSession.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <memory>
#include <vector>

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

    // As fast as loopback takes it: a new chunk whenever the socket has
    // sent some, a few of them queued at most on this side.
    static void feedForever(QTcpSocket *socket)
    {
        static const QByteArray chunk = [] {
            const QByteArray data(1024 * 1024, 'y');
            return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
        }();
        const auto pour = [socket] {
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * 1024 * 1024)
                socket->write(chunk);
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, pour);
        pour();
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

// "Profile 'Faulty' failed: no answer from the server since 21:05." and,
// on the next line, the reason; the reason, or the whole text when that
// heading is missing.
QString failureReason(const QString &text)
{
    const QString heading = QStringLiteral("Profile 'Faulty' failed: no answer from the server since ");
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return text.startsWith(heading) && end > 0 ? text.mid(end + 1) : text;
}

// A field of /proc/self/status ("VmRSS", "VmHWM", "RssAnon") in KiB; -1
// when the kernel does not tell.
qint64 statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Loads every core with a busy loop of its own, for as long as it lives.
class BusyLoops
{
public:
    explicit BusyLoops(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto *loop = new QProcess;
            loop->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            loops.emplace_back(loop);
        }
    }
    ~BusyLoops()
    {
        for (const auto &loop : loops) {
            loop->kill();
            loop->waitForFinished(5000);
        }
    }
    bool running() const
    {
        for (const auto &loop : loops)
            if (loop->state() != QProcess::Running && !loop->waitForStarted(5000))
                return false;
        return true;
    }

private:
    std::vector<std::unique_ptr<QProcess>> loops;
};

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
    config.RequestTimeout = 3;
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
    QTest::addColumn<QString>("message");
    const QString timedOut = QStringLiteral(
        "HTTP error ocurred: connection is timed out.\nMonitoring for this profile is impossible.");
    // A request that gets nothing for RequestTimeout (3 s here) is given up.
    QTest::newRow("accepts and never answers") << int(Fault::NeverAnswer) << timedOut;
    QTest::newRow("headers, then stalls mid-body") << int(Fault::StallMidBody) << timedOut;
    QTest::newRow("closes mid-body") << int(Fault::CloseMidBody)
                                     << QStringLiteral("During the execution of the query\nan error occurred:\n'");
    QTest::newRow("redirect to a login page")
        << int(Fault::RedirectToLogin)
        << QStringLiteral("HTTP error ocurred: server '127.0.0.1' return error 302\n"
                          "Monitoring for this profile is impossible.");
    QTest::newRow("HTML error page")
        << int(Fault::ErrorPage503)
        << QStringLiteral("HTTP error ocurred: server '127.0.0.1' return error 503\n"
                          "Monitoring for this profile is impossible.");
}

void tst_ServerFaults::countedThenReported()
{
    QFETCH(int, fault);
    QFETCH(QString, message);

    FaultyServer server{Fault(fault)};
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // The period is far away: the session's own retries (after 5 s, then
    // 10 s) make the tries.
    ServerConfig config = configFor(server.serverPort());
    config.RequestPeriod = 600;
    ServerSession session(config, true);
    QSignalSpy info(&session, &ServerSession::sendInformation);
    QSignalSpy news(&session, &ServerSession::newDataAvailable);

    // Three failed tries in a row: the profile has failed, told once.
    const int countedBefore = countedErrors;
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, 90000);
    QCOMPARE(countedErrors - countedBefore, 3);
    QCOMPARE(server.requests, 3);
    QCOMPARE(info.at(0).at(1).value<ServerSession::InfoMessageType>(), ServerSession::ErrorMessage);
    const QString text = info.at(0).at(0).toString();
    QVERIFY2(text.startsWith(QLatin1String("Profile 'Faulty' failed: no answer from the server since ")),
             qPrintable(text));
    QVERIFY2(failureReason(text).startsWith(message), qPrintable(text));
    QVERIFY(session.isFailed());
    QVERIFY(session.isRunning()); // it goes on polling
    QVERIFY(news.isEmpty());

    // Further failures stay silent until the server works again.
    tick(session);
    QTRY_COMPARE_WITH_TIMEOUT(server.requests, 4, 20000);
    QTest::qWait(4000);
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
    // The body pours in from a thread of its own, as fast as loopback takes
    // it, while busy loops load every core.
    const BusyLoops busy(QThread::idealThreadCount());
    QVERIFY(busy.running());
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

    // A smaller cap than the program's 256 MiB, so that three tries take
    // moments; the rule is the same.
    const qint64 defaultCap = ServerSession::maxPageBytes;
    const auto restoreCap = qScopeGuard([defaultCap] { ServerSession::maxPageBytes = defaultCap; });
    ServerSession::maxPageBytes = qint64(32) * 1024 * 1024;
    const qint64 allowedKib = (ServerSession::maxPageBytes + qint64(64) * 1024 * 1024) / 1024;

    // The network code the session uses is loaded first (a request to a
    // port nobody listens on), so that the libraries it maps do not count.
    {
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(FakeHttpServer::refusedPort()))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 30000);
        delete reply;
    }
    // The peak resident size is measured from here (writing 5 to clear_refs
    // resets the kernel's high-water mark).
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    QVERIFY2(clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1, "cannot reset VmHWM");
    clearRefs.close();
    const qint64 baseRss = statusKib("VmRSS");
    const qint64 baseAnon = statusKib("RssAnon");
    QVERIFY(baseRss > 0 && baseAnon > 0);

    // The test waits; the session retries by itself (after 5 s, then 10 s).
    ServerConfig config = configFor(port);
    config.RequestPeriod = 600;
    ServerSession session(config, true);
    QSignalSpy info(&session, &ServerSession::sendInformation);

    // The GUI thread keeps running while the body pours in, and the
    // anonymous memory is looked at all the while. It is also kept busy
    // most of the time, as on a loaded desktop: Qt's network thread then
    // reads on by itself, as far as its read buffer lets it.
    int heartbeats = 0;
    qint64 peakAnon = baseAnon;
    QTimer heartbeat;
    connect(&heartbeat, &QTimer::timeout, this, [&] {
        ++heartbeats;
        peakAnon = qMax(peakAnon, statusKib("RssAnon"));
        QThread::msleep(40);
    });
    heartbeat.start(10);

    const int countedBefore = countedErrors;
    QElapsedTimer clock;
    clock.start();
    for (int poll = 1; poll <= 3; ++poll) {
        QTRY_VERIFY_WITH_TIMEOUT(countedErrors - countedBefore >= poll, 120000);
        qInfo("poll %d given up after %lld ms", poll, qlonglong(clock.restart()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(info.size(), 1, 30000);
    QCOMPARE(info.at(0).at(1).value<ServerSession::InfoMessageType>(), ServerSession::ErrorMessage);
    QCOMPARE(failureReason(info.at(0).at(0).toString()),
             QStringLiteral("HTTP error ocurred: the server's page is larger than 32 MiB.\n"
                            "Monitoring for this profile is impossible."));
    QVERIFY(session.isRunning());
    QVERIFY(heartbeats > 10);

    const qint64 peakRss = statusKib("VmHWM");
    qInfo("resident: %lld KiB before, peak %lld KiB; anonymous: %lld KiB before, peak %lld KiB seen; "
          "allowed growth %lld KiB",
          qlonglong(baseRss), qlonglong(peakRss), qlonglong(baseAnon), qlonglong(peakAnon), qlonglong(allowedKib));
    QVERIFY2(peakRss - baseRss < allowedKib, qPrintable(QString::number(peakRss - baseRss)));
    QVERIFY2(peakAnon - baseAnon < allowedKib, qPrintable(QString::number(peakAnon - baseAnon)));
}

VIGITRAY_TEST_MAIN(tst_ServerFaults)
#include "tst_ServerFaults.moc"
