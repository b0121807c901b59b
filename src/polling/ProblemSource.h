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

    virtual ~ProblemSource() = default;

    // The source for the profile's kind of server and data source.
    static std::unique_ptr<ProblemSource> create(const ServerConfig &config);
    // A source made for `before` serves `after` too, keeping what it learnt
    // of the server (that it has no JSON status, say).
    static bool serves(const ServerConfig &before, const ServerConfig &after);

    // One poll's requests, in the order they are sent. Parts whose
    // monitoring is off are left out by the session.
    virtual QList<Request> pollRequests(const ServerConfig &config) const = 0;

    // The answer to one of those requests, whatever its HTTP status. Refused
    // logins (401) and failed connections never get here.
    virtual Reading read(Part part, int httpStatus, const QByteArray &body, const ServerConfig &config) = 0;
};
