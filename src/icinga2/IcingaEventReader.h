// Reads Icinga 2's event stream (/v1/events): newline-separated JSON objects
// on a connection that stays open. Bytes go in as they arrive; whole lines
// come out as events. A line longer than the cap is dropped unread and a line
// that is no event is skipped; both are counted, neither stops the stream.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct ServerConfig;

struct IcingaEvent
{
    enum Type {
        CheckResult,
        StateChange,
        AcknowledgementSet,
        AcknowledgementCleared,
        DowntimeStarted,
        DowntimeTriggered,
        DowntimeRemoved,
    };

    Type type = CheckResult;
    QString host;
    QString service; // empty for a host
    qint64 timestamp = 0; // ms since the epoch

    // What the event tells of the object; a field the event does not carry
    // keeps its "has" flag false.
    bool hasState = false;
    int state = 0;     // Icinga's: host 0 up, 1 down; service 0 ok, 1 warning, 2 critical, 3 unknown
    int stateType = 0; // NagiosObjectInfo::StateType
    bool hasOutput = false;
    QString pluginOutput; // first line of the check result's output
    int attempt = 0;      // the check's attempt after the result; 0 when not told
    // From a check result: false when a parent (a service's host, a host's
    // parent) is down, so that a host's DOWN reads as UNREACHABLE.
    bool reachable = true;
    bool hasAcknowledgement = false;
    bool acknowledged = false;
    bool hasDowntimeDepth = false;
    int downtimeDepth = 0;

    bool isService() const { return !service.isEmpty(); }
};

class IcingaEventReader
{
public:
    // A line of the stream is one event; real ones are a few kilobytes.
    static constexpr qsizetype maxLineBytes = qsizetype(1) * 1024 * 1024;

    // The types a stream asks for: what changes the known problems.
    static QStringList eventTypes();
    // "/v1/events?queue=QUEUE&types=StateChange&types=...", sent as a POST.
    static QString requestPath(const QString &queue);
    // The request's body: no filter, so that the check results of objects
    // that stay OK come as the stream's beat.
    static QByteArray requestBody();

    // Feeds received bytes; returns the events of the lines they completed.
    QList<IcingaEvent> feed(const QByteArray &bytes);

    // One line, without its newline. False for a line that is no event of a
    // known type for a named object.
    static bool readLine(const QByteArray &line, IcingaEvent *event);

    int skippedLines() const { return m_skipped; }
    int oversizedLines() const { return m_oversized; }
    // Bytes of an unfinished line held back.
    qsizetype pendingBytes() const { return m_pending.size(); }

private:
    QByteArray m_pending;
    bool m_discarding = false; // inside a line that passed the cap
    int m_skipped = 0;
    int m_oversized = 0;
};
