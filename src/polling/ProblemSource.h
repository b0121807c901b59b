// What one kind of server is asked at each poll, and how its answers are
// read: which requests a poll makes, whether an answer is a status answer at
// all (else the session takes the error road and keeps what it knows), and
// the records it holds. The session does the rest — timing, transport,
// errors, authentication, certificates — the same for every kind.
#pragma once

#include "ScannedLine.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

struct ServerConfig;

class ProblemSource
{
public:
    enum Part { Hosts, Services };

    struct Request
    {
        Part part = Hosts;
        QString pathAndQuery; // under the server's address
        QByteArray method = QByteArrayLiteral("GET");
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    struct Reading
    {
        enum Verdict {
            Records,   // a status answer; records is all the server has now
            Empty,     // an empty answer: nothing to compare, nothing to tell
            NotStatus, // not a status answer: an error (text), the problems stay
            HttpError, // an HTTP status the source has no use for
            Requeue,   // the source changed its requests: this poll starts
                       // again with them; text, when set, is told the user once
        };
        Verdict verdict = HttpError;
        QList<ScannedLine> records;
        QString text;
    };

    // What a stream of news between polls tells of one object.
    struct Update
    {
        Part part = Hosts;
        QString name; // host name, or service name
        QString host; // services only
        QString link; // the object's page, as records carry it
        // The object's state, when the update tells it: its status as the
        // records carry it (empty when it is no problem), whether the profile
        // reports that state (see ScannedLine::reported), soft or hard, when
        // it changed, and the check's attempt (0 when not told).
        bool hasState = false;
        QString status;
        bool reported = true;
        int stateType = 0;
        qint64 since = 0;
        int attempt = 0;
        bool hasOutput = false;
        QString pluginOutput;
        // What the source remembers of the object from earlier answers, for
        // an object the update makes known: empty or 0 when it has nothing.
        QString displayName;
        QString hostDisplayName;
        int maxAttempts = 0;
        // NagiosObjectInfo::HandledMark bits the object gained and lost.
        int marksSet = 0;
        int marksCleared = 0;
    };

    virtual ~ProblemSource() = default;

    // These three are answered by the kinds' registry (src/kinds), which
    // knows every kind; polling knows none.
    // The source for the profile's kind of server and data source.
    static std::unique_ptr<ProblemSource> create(const ServerConfig &config);
    // A source made for `before` serves `after` too, keeping what it learnt
    // of the server (that it has no JSON status, say).
    static bool serves(const ServerConfig &before, const ServerConfig &after);

    // The server's own web page listing a part's problems (a menu heading
    // opens it); empty when the profile has none.
    static QString problemsPage(const ServerConfig &config, Part part);

    // One poll's requests, in the order they are sent. Parts whose
    // monitoring is off are left out by the session.
    virtual QList<Request> pollRequests(const ServerConfig &config) const = 0;

    // The answer to one of those requests, whatever its HTTP status. Refused
    // logins (401) and failed connections never get here.
    virtual Reading read(Part part, int httpStatus, const QByteArray &body, const ServerConfig &config) = 0;

    // A stream the session keeps open between polls, for news as it happens;
    // none (an empty path) by default. The polls go on and catch what the
    // stream missed.
    virtual Request streamRequest(const ServerConfig &config) const;
    // The stream's bytes as they arrive: the updates of the lines they complete.
    virtual QList<Update> readStream(const QByteArray &bytes, const ServerConfig &config);
    // A new stream begins: what was left of the last one's line is dropped.
    virtual void resetStream();
    // How long the stream may stay silent before it counts as dead and is
    // opened again (`unknownMs` while the source cannot tell yet); 0 when
    // silence says nothing.
    virtual qint64 streamSilenceLimitMs(qint64 unknownMs) const;

    // The line an object has after an update, from its line as known (none
    // when it is not known): *line is set, or reset when the object is no
    // problem now. False when the update tells nothing of an object that is
    // not known (a mark on an object without a problem, or a state the
    // profile does not report, say). A known object moving to a state the
    // profile does not report keeps its line, marked as not reported.
    static bool apply(const Update &update, std::optional<ScannedLine> *line);
};
