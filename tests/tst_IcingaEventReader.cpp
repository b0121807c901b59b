// The reading of Icinga 2's event stream: a captured stream of a real Icinga
// 2.13.6 (tests/support/icinga2) fed whole and in pieces, lines that must be
// skipped, and the cap on a line.
#include "IcingaEventReader.h"
#include "NagiosObjectInfo.h"
#include "IcingaAnswers.h"
#include "TestMain.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QtTest>

namespace {

// The other tests cut their single good line out of this same capture, up to and including its
// first newline.
QByteArray capturedStream()
{
    return IcingaAnswers::captured(QStringLiteral("events-stream.txt"));
}

// The switch has no default, so a compiler that checks switches over enums can point out a new
// event type. A value outside the enum gives "?", which matches none of the expected lines.
const char *typeName(IcingaEvent::Type type)
{
    switch (type) {
    case IcingaEvent::CheckResult: return "CheckResult";
    case IcingaEvent::StateChange: return "StateChange";
    case IcingaEvent::AcknowledgementSet: return "AcknowledgementSet";
    case IcingaEvent::AcknowledgementCleared: return "AcknowledgementCleared";
    case IcingaEvent::DowntimeStarted: return "DowntimeStarted";
    case IcingaEvent::DowntimeTriggered: return "DowntimeTriggered";
    case IcingaEvent::DowntimeRemoved: return "DowntimeRemoved";
    }
    return "?";
}

// "Type host/service state=S/T ack=0|1 depth=D unreachable | output", with
// "-" for what the event does not tell.
QString describe(const IcingaEvent &event)
{
    QString text = QLatin1String(typeName(event.type)) + QLatin1Char(' ') + event.host + QLatin1Char('/') + event.service;
    // The has flags decide between a value and "-", so that a value the event did not tell is not
    // mistaken for zero. A check result shows depth=0, for example, while an acknowledgement shows
    // depth=-.
    text += event.hasState ? QStringLiteral(" state=%1/%2").arg(event.state).arg(event.stateType) : QStringLiteral(" state=-");
    text += event.hasAcknowledgement ? QStringLiteral(" ack=%1").arg(int(event.acknowledged)) : QStringLiteral(" ack=-");
    text += event.hasDowntimeDepth ? QStringLiteral(" depth=%1").arg(event.downtimeDepth) : QStringLiteral(" depth=-");
    // Unreachable is written only when the flag is false. The acknowledgement and downtime events
    // of Mail Server/SMTP are expected without it although its check results have it, so the flag
    // must be true on those events.
    if (!event.reachable)
        text += QLatin1String(" unreachable");
    if (event.hasOutput)
        text += QLatin1String(" | ") + event.pluginOutput;
    return text;
}

// Comparing lists of text instead of events lets a failed QCOMPARE show the first line that
// differs in readable form.
QStringList describe(const QList<IcingaEvent> &events)
{
    QStringList out;
    for (const IcingaEvent &event : events)
        out << describe(event);
    return out;
}

// The events stand in the order of the stream. The first entry must stay the reading of the
// stream's first line, since two other tests compare their good line with
// capturedEvents().first().
QStringList capturedEvents()
{
    const int hard = NagiosObjectInfo::HardState;
    // Mail Server itself was down meanwhile: its services are unreachable.
    const QString smtp = QStringLiteral("Mail Server/SMTP");
    // Each arg() fills the lowest numbered marker still there, so the name goes into %1 and the
    // state type into %2. The percent signs of the outputs, as in "100%", are followed by no digit
    // and are left alone.
    return {
        QStringLiteral("CheckResult %1 state=2/%2 ack=0 depth=0 unreachable | SMTP CRITICAL - 421 service not available").arg(smtp).arg(hard),
        QStringLiteral("StateChange %1 state=2/%2 ack=0 depth=0 unreachable | SMTP CRITICAL - 421 service not available").arg(smtp).arg(hard),
        QStringLiteral("AcknowledgementSet %1 state=2/%2 ack=1 depth=-").arg(smtp).arg(hard),
        QStringLiteral("DowntimeStarted %1 state=- ack=- depth=-").arg(smtp),
        QStringLiteral("DowntimeTriggered %1 state=- ack=- depth=-").arg(smtp),
        QStringLiteral("DowntimeRemoved %1 state=- ack=- depth=-").arg(smtp),
        QStringLiteral("AcknowledgementCleared %1 state=2/%2 ack=0 depth=-").arg(smtp).arg(hard),
        QStringLiteral("CheckResult %1 state=0/%2 ack=0 depth=0 unreachable | SMTP OK - 220 ready").arg(smtp).arg(hard),
        QStringLiteral("StateChange %1 state=0/%2 ack=0 depth=0 unreachable | SMTP OK - 220 ready").arg(smtp).arg(hard),
        // A host's result reads 2 for down; the host's state is 1.
        QStringLiteral("CheckResult web01/ state=1/%1 ack=0 depth=0 | PING CRITICAL - Packet loss = 100%").arg(hard),
        QStringLiteral("StateChange web01/ state=1/%1 ack=0 depth=0 | PING CRITICAL - Packet loss = 100%").arg(hard),
        QStringLiteral("CheckResult web01/ state=0/%1 ack=0 depth=0 | PING OK - Packet loss = 0%").arg(hard),
        QStringLiteral("StateChange web01/ state=0/%1 ack=0 depth=0 | PING OK - Packet loss = 0%").arg(hard),
    };
}

} // namespace

// The first three tests feed a reader and compare its events and counters; the last looks at the
// request that opens the stream. Each test makes a new reader, because the reader keeps pending
// bytes and counts between calls of feed().
class tst_IcingaEventReader : public QObject
{
    Q_OBJECT

private slots:
    void capturedStreamInPieces_data();
    void capturedStreamInPieces();
    void linesSkippedAndCounted_data();
    void linesSkippedAndCounted();
    void lineOverTheCapIsDropped_data();
    void lineOverTheCapIsDropped();
    void requestAsksForWhatChangesProblems();
};

void tst_IcingaEventReader::capturedStreamInPieces_data()
{
    QTest::addColumn<int>("pieceSize");
    // Zero stands for the whole stream in a single call. It needs its own branch in the test, as a
    // loop stepping by zero would never end.
    QTest::newRow("whole") << 0;
    // With pieces of one byte the stream is cut at each possible place, including right before and
    // right after a newline.
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("7 bytes") << 7;
    // 16384 bytes is the most plain text a TLS record can hold.
    QTest::newRow("as TLS records come") << 16384;
}

void tst_IcingaEventReader::capturedStreamInPieces()
{
    QFETCH(int, pieceSize);
    const QByteArray stream = capturedStream();
    IcingaEventReader reader;
    QList<IcingaEvent> events;
    if (pieceSize == 0) {
        events = reader.feed(stream);
    } else {
        // The events of all calls are gathered in order, since a piece may complete no line or
        // several. mid() shortens the last piece when fewer bytes are left.
        for (qsizetype at = 0; at < stream.size(); at += pieceSize)
            events += reader.feed(stream.mid(at, pieceSize));
    }
    QCOMPARE(describe(events), capturedEvents());
    QCOMPARE(reader.skippedLines(), 0);
    QCOMPARE(reader.oversizedLines(), 0);
    // Nothing may be left waiting once the whole capture has been fed, as its last line is ended
    // by a newline too.
    QCOMPARE(reader.pendingBytes(), qsizetype(0));
    // The timestamp is in milliseconds since the epoch, so a value left in seconds would be about
    // a thousand times too small and fail here.
    QVERIFY(events.first().timestamp > qint64(1797378245000));
}

void tst_IcingaEventReader::linesSkippedAndCounted_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("skipped");

    // Three blanks make a line that gives no event and is not counted as skipped either, unlike
    // the others in this table.
    QTest::newRow("blank line: kept alive, not counted") << QByteArray("   ") << 0;
    QTest::newRow("not JSON") << QByteArray("<html>") << 1;
    // The first 90 bytes of a real event: it starts well but its JSON is never closed.
    QTest::newRow("cut short") << capturedStream().left(90) << 1;
    // The type inside is a known one, but the line itself must be an object, not an array holding
    // one.
    QTest::newRow("a JSON array") << QByteArray("[{\"type\":\"StateChange\"}]") << 1;
    QTest::newRow("an unknown type") << QByteArray(R"({"type":"Flapping","host":"web01"})") << 1;
    QTest::newRow("no type") << QByteArray(R"({"host":"web01","state":1})") << 1;
    QTest::newRow("no host") << QByteArray(R"({"type":"StateChange","state":1,"state_type":1})") << 1;
    // The type is known, but the downtime is a number, which gives no host to assign the event to.
    QTest::newRow("a downtime naming no host") << QByteArray(R"({"type":"DowntimeRemoved","downtime":7})") << 1;
}

void tst_IcingaEventReader::linesSkippedAndCounted()
{
    QFETCH(QByteArray, line);
    QFETCH(int, skipped);
    // The bad line between two good ones: the stream goes on.
    const QByteArray good = capturedStream().left(capturedStream().indexOf('\n') + 1);
    IcingaEventReader reader;
    // The good line already ends in a newline, while the tested line gets its own here. Without it
    // the second good line would be glued to the bad one and lost with it.
    const QList<IcingaEvent> events = reader.feed(good + line + '\n' + good);
    QCOMPARE(events.size(), 2);
    QCOMPARE(describe(events.last()), capturedEvents().first());
    QCOMPARE(reader.skippedLines(), skipped);
    // Skipped and oversized lines are counted apart: a line that cannot be read must not show up
    // as one that was too long.
    QCOMPARE(reader.oversizedLines(), 0);
}

void tst_IcingaEventReader::lineOverTheCapIsDropped_data()
{
    QTest::addColumn<qsizetype>("lineBytes");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<int>("oversized");

    const qsizetype cap = IcingaEventReader::maxLineBytes;
    // The limit is inclusive and does not count the newline: a line of exactly maxLineBytes,
    // followed by '\n', is still read as an event.
    QTest::newRow("at the cap: read") << cap << 65536 << 0;
    QTest::newRow("one byte over, whole") << cap + 1 << 0 << 1;
    QTest::newRow("one byte over, in pieces") << cap + 1 << 4096 << 1;
    // A line five times the cap counts as one oversized line, however many pieces it comes in. The
    // rest of it must be thrown away up to its newline and not be taken for new lines.
    QTest::newRow("endless, in pieces") << cap * 5 << 65536 << 1;
}

void tst_IcingaEventReader::lineOverTheCapIsDropped()
{
    QFETCH(qsizetype, lineBytes);
    QFETCH(int, pieceSize);
    QFETCH(int, oversized);

    // A state change whose output makes the line exactly lineBytes long.
    const QByteArray head = R"({"type":"StateChange","host":"big","state":1,"state_type":1,"check_result":{"output":")";
    const QByteArray tail = R"("}})";
    // The filler makes up the difference, so head, filler and tail together are lineBytes long.
    // The JSON stays valid at that length, which leaves the size as the only reason to drop it.
    const QByteArray longLine = head + QByteArray(lineBytes - head.size() - tail.size(), 'x') + tail;
    QCOMPARE(longLine.size(), lineBytes);
    const QByteArray good = capturedStream().left(capturedStream().indexOf('\n') + 1);
    const QByteArray stream = longLine + '\n' + good;

    IcingaEventReader reader;
    QList<IcingaEvent> events;
    qsizetype mostPending = 0;
    if (pieceSize == 0) {
        events = reader.feed(stream);
    } else {
        for (qsizetype at = 0; at < stream.size(); at += pieceSize) {
            events += reader.feed(stream.mid(at, pieceSize));
            // Taken after each piece, so it shows what the reader holds on to between calls. For
            // the line of five times the cap it must level off and not grow with the line. When
            // the stream is fed whole it stays 0.
            mostPending = qMax(mostPending, reader.pendingBytes());
        }
    }
    QCOMPARE(reader.oversizedLines(), oversized);
    QCOMPARE(reader.skippedLines(), 0);
    QVERIFY(mostPending <= IcingaEventReader::maxLineBytes);
    // The good line after the long one must be read in either case; only the long line's own event
    // is missing when it is over the cap.
    QCOMPARE(events.size(), oversized ? 1 : 2);
    QCOMPARE(describe(events.last()), capturedEvents().first());
    if (!oversized)
        QCOMPARE(events.first().host, QStringLiteral("big"));
}

void tst_IcingaEventReader::requestAsksForWhatChangesProblems()
{
    // The blank and the slash in the queue name show that it is encoded for the query and comes
    // back the same when decoded.
    const QString path = IcingaEventReader::requestPath(QStringLiteral("vigitray-kit 1/2"));
    QVERIFY(path.startsWith(QLatin1String("/v1/events?")));
    const QUrlQuery query(path.mid(path.indexOf(QLatin1Char('?')) + 1));
    QCOMPARE(query.queryItemValue(QStringLiteral("queue"), QUrl::FullyDecoded), QStringLiteral("vigitray-kit 1/2"));
    // These are the same seven types that typeName() above knows. The comparison includes their
    // order, so adding or moving one means changing this list as well.
    QCOMPARE(query.allQueryItemValues(QStringLiteral("types")),
             (QStringList{QStringLiteral("CheckResult"), QStringLiteral("StateChange"),
                          QStringLiteral("AcknowledgementSet"), QStringLiteral("AcknowledgementCleared"),
                          QStringLiteral("DowntimeStarted"), QStringLiteral("DowntimeTriggered"),
                          QStringLiteral("DowntimeRemoved")}));
    // No filter: the check results of objects that stay OK come too, as the
    // stream's beat (and a server that wants a permission for filters takes it).
    const QJsonDocument body = QJsonDocument::fromJson(IcingaEventReader::requestBody());
    // Checked before isEmpty(), because a body that failed to parse would also give an empty
    // object. What is wanted is a real JSON object with nothing in it.
    QVERIFY(body.isObject());
    QVERIFY(body.object().isEmpty());
}

VIGITRAY_TEST_MAIN(tst_IcingaEventReader)
#include "tst_IcingaEventReader.moc"
