// The request and answer of Nagios's cmd.cgi, without any network: which
// command type an action is, the object named in an object's link, the fields
// of the form, and what the answer says. cmd.cgi (Nagios 4.4) takes a POST
// only with the pair of a cookie and a hidden field (nagFormId) that its own
// form page hands out, so a command is a GET of the form, then the POST.
#pragma once

#include "CommandKind.h"

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

struct NagiosObjectInfo;
struct ServerConfig;

class CommandForm
{
public:
    struct Target
    {
        QString host;
        QString service; // empty for a host

        bool isService() const { return !service.isEmpty(); }
        bool isValid() const { return !host.isEmpty(); }
    };

    struct Answer
    {
        enum Outcome {
            Submitted,      // "Your command request was successfully submitted ..."
            Refused,        // Nagios's own error line in nagiosError
            NotCommandPage, // some other page: a login page, a proxy's error
        };
        Outcome outcome = NotCommandPage;
        QString nagiosError; // plain text
    };

    // cmd_typ of cmd.cgi: acknowledge 33 (host) / 34 (service), downtime 55 / 56,
    // a check 96 / 7 (forced with force_check).
    static int commandType(CommandKind kind, bool service);

    // Host and service from the object's page link (extinfo.cgi?type=1&host=..
    // or type=2&host=..&service=..), decoded. The names may hold anything a
    // Nagios name may, ':' included, which the record's "service:host" name
    // cannot tell apart; that name is the fallback for a link without them.
    static Target targetOf(const NagiosObjectInfo &info);

    // The path and query of the form page, under the profile's CGI directory.
    static QString formPath(const ServerConfig &config, CommandKind kind, const Target &target);
    // The path the form posts to.
    static QString postPath(const ServerConfig &config);

    // From the form page: the nagFormId field, and the start_time the form
    // offers (the server's "now", in the server's date format). Empty when absent.
    static QString formId(const QString &page);
    static QString formStartTime(const QString &page);

    // A time as cmd.cgi prints it ("2026-12-15 16:26:53" and the us, euro and
    // strict-iso8601 forms), moved by some minutes and printed the same way.
    // Empty when the text is none of them.
    static QString addMinutes(const QString &serverTime, int minutes);

    // The URL-encoded body of the POST. startTime is formStartTime() of the form.
    static QByteArray postBody(CommandKind kind, const Target &target, const CommandOptions &options,
                               const QString &author, const QString &formId, const QString &startTime);

    // The comment's author: the profile's login name, else the desktop user's.
    static QString author(const ServerConfig &config, const QString &desktopUser);

    static Answer parseAnswer(const QString &page);
};
