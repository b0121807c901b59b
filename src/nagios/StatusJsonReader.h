// Reads the answers of Nagios 4's statusjson.cgi (query=hostlist and
// query=servicelist with details=true) into the same lines the status page
// scan gives, with the plugin output, soft or hard, since when and the
// attempts on top. Also the requests that ask for them.
#pragma once

#include "ProblemStates.h"
#include "StatusPageScanner.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct ServerConfig;

class StatusJsonReader
{
public:
    enum Kind { Hosts, Services };

    enum Verdict {
        Read,       // the CGI's answer, read whole
        NotJsonCgi, // not JSON, or JSON of something other than statusjson.cgi
        CgiError,   // the CGI's answer with a type_code other than success
        BadAnswer   // the CGI's answer, but fields missing or of the wrong type
    };

    // Far beyond any real answer (5,000 services with 1,000 problems are
    // under 2 MB); the parse of a bigger body is not even tried.
    static constexpr qsizetype maxBodyBytes = qsizetype(64) * 1024 * 1024;

    // "statusjson.cgi?query=hostlist&details=true&hoststatus=down+unreachable",
    // inside the CGI directory, with every problem state of the kind.
    static QString requestPath(Kind kind, const ServerConfig &config);

    // Objects in a problem state outside `wantedStates` are read with
    // ScannedLine::reported false; objects in no problem state are left out.
    static StatusJsonReader read(Kind kind, const QByteArray &body, int wantedStates);

    Verdict verdict() const { return m_verdict; }
    bool isRead() const { return m_verdict == Read; }
    // Lines in the order of the answer's names (hosts, then services of a host).
    const QList<ScannedLine> &lines() const { return m_lines; }
    // What was wrong, in English for the debug log; for CgiError the CGI's
    // own type_text and message, plain text from the server.
    QString problem() const { return m_problem; }

    // "HOSTDOWN", "CRITICAL", ... as the status pages name them; empty for a
    // status that is no single known bit.
    static QString stateText(Kind kind, int status);

    // The extinfo.cgi address the status pages link an object with, names
    // encoded as Nagios encodes them ("R+D Lab" -> "R%2BD+Lab").
    static QString hostHref(const QString &host);
    static QString serviceHref(const QString &host, const QString &service);
    static QString encodeName(const QString &name);

private:
    Verdict m_verdict = NotJsonCgi;
    QList<ScannedLine> m_lines;
    QString m_problem;
};
