// The kinds of server, registered in one place. This folder sits above
// src/polling and the kinds' own folders (src/nagios, src/icinga2,
// src/alertmanager): the session and the command menu declare what they ask
// of a kind (ProblemSource::create, serves and problemsPage,
// CommandSender::create) and ServerKinds.cpp answers, so polling includes no
// kind and knows none by name. A new kind is a folder and an entry in the
// table here (and its settings page in ServerKindPages).
#pragma once

#include "CommandKind.h"
#include "ProblemSource.h"
#include "ServerConfig.h"

#include <memory>

class CommandSender;
class QObject;
struct NagiosObjectInfo;

class ServerKinds
{
public:
    struct Kind
    {
        ServerConfig::ServerKind type;
        std::unique_ptr<ProblemSource> (*source)(const ServerConfig &config);
        // The server's page listing a part's problems; empty when none.
        QString (*problemsPage)(const ServerConfig &config, ProblemSource::Part part);
        // None for a kind that takes no commands.
        CommandSender *(*sender)(const ServerConfig &config, const NagiosObjectInfo &info, CommandKind kind,
                                 const CommandOptions &options, const QString &author, QObject *parent);
        // Why "Recheck now" is not offered (in the context "ServerKinds",
        // untranslated); none when the kind rechecks.
        const char *noRecheck = nullptr;
    };

    // The entry of the profile's kind; Nagios's for a kind not registered.
    static const Kind &of(const ServerConfig &config);
    // The kind's reason, translated; empty when it rechecks.
    static QString noRecheckText(const ServerConfig &config);
};
