// Reads the answers of Icinga 2's objects query (/v1/objects/hosts and
// /v1/objects/services) into the same lines the Nagios readers give, and
// builds the queries that ask for every problem state, with only the
// attributes that are read.
#pragma once

#include "ProblemStates.h"
#include "ScannedLine.h"

#include <QByteArray>
#include <QList>
#include <QString>

class IcingaObjectsReader
{
public:
    enum Kind { Hosts, Services };

    enum Verdict {
        Read,      // the API's answer, read whole (also "no objects found")
        NotApi,    // not JSON, or JSON of something other than the API
        ApiError,  // the API's error answer (its text in problem())
        BadAnswer  // the API's answer, but fields missing or of the wrong type
    };

    // Same bound as for the other JSON answers: the parse of a bigger body is
    // not even tried.
    static constexpr qsizetype maxBodyBytes = qsizetype(64) * 1024 * 1024;

    // "/v1/objects/hosts" or "/v1/objects/services", sent as a POST with
    // "X-HTTP-Method-Override: GET" and the body below.
    static QString requestPath(Kind kind);
    // {"filter": "...", "attrs": [...]} for every problem state, with the
    // host's display name joined to a service.
    static QByteArray requestBody(Kind kind);
    // The attributes asked for: those read below, nothing else.
    static QStringList attributes(Kind kind);

    // An answer with its HTTP status. Objects in a problem state outside
    // `wantedStates` are read with ScannedLine::reported false; objects in no
    // problem state are left out, whatever was sent. Display names are kept
    // where they differ from the names.
    static IcingaObjectsReader read(Kind kind, int httpStatus, const QByteArray &body, int wantedStates);

    Verdict verdict() const { return m_verdict; }
    bool isRead() const { return m_verdict == Read; }
    // In the answer's order.
    const QList<ScannedLine> &lines() const { return m_lines; }
    // What was wrong, for the debug log; for ApiError the API's own status
    // text (and its diagnostic line when it gave one), plain text from the server.
    QString problem() const { return m_problem; }
    // ApiError only: the "error" number of the answer (401, 403, 404, 500...).
    int apiError() const { return m_apiError; }
    // ApiError only: the permission the API user lacks, as Icinga names it
    // ("objects/query/service"); empty when the refusal is for another reason.
    // 2.13 says so in a 404's diagnostic line, newer releases with a 403.
    QString missingPermission() const { return m_missingPermission; }

    // "HOSTDOWN", "HOSTUNREACHABLE", "WARNING", "CRITICAL", "UNKNOWN" as the
    // Nagios readers name them; empty for a state that is no problem. A host
    // that is down while a parent is down too is unreachable, as Icinga Web
    // shows it.
    static QString stateText(Kind kind, int icingaState, bool reachable = true);
    // A display name as the records keep it: empty when it is the name.
    static QString shownOnlyIfOther(const QString &displayName, const QString &name);
    // The ProblemStates bit of one of those texts.
    static int stateBit(Kind kind, const QString &text);

    // The object's page in Icinga Web 2, relative to its base address:
    // "monitoring/host/show?host=R%26D%20Lab", with the names encoded.
    static QString hostPage(const QString &host);
    static QString servicePage(const QString &host, const QString &service);

private:
    Verdict m_verdict = NotApi;
    QList<ScannedLine> m_lines;
    QString m_problem;
    int m_apiError = 0;
    QString m_missingPermission;
};
