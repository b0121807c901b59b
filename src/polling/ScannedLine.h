// One host or service as a server reports it, before filters and the
// comparison with what is known: what every kind of problem source reads.
#pragma once

#include <QString>

struct ScannedLine
{
    QString name;   // host name, or service name
    QString status; // status class as captured, e.g. "statusHOSTDOWN"
    // The object's page: an href relative to the CGI directory as a Nagios
    // page captures it, or an absolute address, which is kept as it is.
    QString link;
    QString host;   // services only: the host named in the link, decoded
    // NagiosObjectInfo::HandledMark bits from the icons Nagios prints in the
    // object's row (the class suffix is read later, with the status).
    int handled = 0;
    // Only sources that know them fill these (see NagiosObjectInfo).
    QString pluginOutput;
    int stateType = 0;
    qint64 lastStateChange = 0;
    int currentAttempt = 0;
    int maxAttempts = 0;
    // The names to show where the server has them (Icinga 2's display_name):
    // the object's own, and for a service its host's. Empty: the name above.
    QString displayName;
    QString hostDisplayName;
    // False for a problem in a state the profile does not report (UNKNOWN
    // with UNKNOWN not ticked): the object is no reported problem, but it is
    // no recovery either, and leaves the list without a word.
    bool reported = true;
};
