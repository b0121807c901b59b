/*
 * Answers the static functions that ProblemSource and CommandSender declare by looking up the
 * profile's server type in one table. Each entry holds plain function pointers: one makes the
 * source, one gives the address of the problems page and one makes the command sender. The small
 * functions before the table adapt each kind's constructors to these common signatures. The table
 * is constant, so nothing is shared between calls but the entries themselves.
 */
#include "ServerKinds.h"

#include "AlertmanagerCommand.h"
#include "AlertmanagerSource.h"
#include "CommandForm.h"
#include "IcingaCommand.h"
#include "IcingaSource.h"
#include "NagiosCommand.h"
#include "NagiosJsonSource.h"
#include "NagiosObjectInfo.h"
#include "NagiosPagesSource.h"
#include "StatusPatterns.h"

#include <QCoreApplication>

namespace {

// Both JSON settings give the same class and differ only in the flag passed to it.
std::unique_ptr<ProblemSource> nagiosSource(const ServerConfig &config)
{
    switch (config.DataSource) {
    case ServerConfig::JsonSource:
        return std::make_unique<NagiosJsonSource>(false);
    case ServerConfig::AutoSource:
        return std::make_unique<NagiosJsonSource>(true);
    case ServerConfig::PagesSource:
        // Leaving the switch instead of returning lets a value outside the enum end at the status
        // pages too.
        break;
    }
    return std::make_unique<NagiosPagesSource>();
}

// The page is the very request the profile defines for this part, so a changed request also
// changes the page that is opened.
QString nagiosProblemsPage(const ServerConfig &config, ProblemSource::Part part)
{
    return StatusPatterns::serverUrlPrefix(config)
        + (part == ProblemSource::Hosts ? config.UserDefHostsRequest : config.UserDefServicesRequest);
}

CommandSender *nagiosSender(const ServerConfig &config, const NagiosObjectInfo &info, CommandKind kind,
                            const CommandOptions &options, const QString &author, QObject *parent)
{
    return new NagiosCommand(config, CommandForm::targetOf(info), kind, options, author, parent);
}

std::unique_ptr<ProblemSource> icingaSource(const ServerConfig &)
{
    return std::make_unique<IcingaSource>();
}

QString icingaProblemsPage(const ServerConfig &config, ProblemSource::Part part)
{
    // pageAddress gives an empty string when the profile has no web address, which is how this
    // kind says that it has no page.
    return IcingaSource::pageAddress(config, part == ProblemSource::Hosts
                                                 ? QStringLiteral("monitoring/list/hosts?host_problem=1")
                                                 : QStringLiteral("monitoring/list/services?service_problem=1"));
}

CommandSender *icingaSender(const ServerConfig &config, const NagiosObjectInfo &info, CommandKind kind,
                            const CommandOptions &options, const QString &author, QObject *parent)
{
    // Icinga's objects carry their host and service in their Icinga Web
    // link as Nagios's do in theirs; without a link both read the key.
    const CommandForm::Target target = CommandForm::targetOf(info);
    // For a host the service is empty, so the command class can tell the two apart by it.
    return new IcingaCommand(config, target.host, target.service, kind, options, author, parent);
}

std::unique_ptr<ProblemSource> alertmanagerSource(const ServerConfig &)
{
    return std::make_unique<AlertmanagerSource>();
}

CommandSender *alertmanagerSender(const ServerConfig &config, const NagiosObjectInfo &info, CommandKind kind,
                                  const CommandOptions &options, const QString &author, QObject *parent)
{
    // An alert is found again by its key, which its host may share colons with.
    return new AlertmanagerCommand(config, info.objectName, kind, options, author, parent);
}

// Nagios must stay first, because of() falls back to the first entry. An entry that ends after its
// sender leaves noRecheck null, which means that the kind can recheck.
const ServerKinds::Kind kinds[] = {
    {ServerConfig::NagiosServer, nagiosSource, nagiosProblemsPage, nagiosSender},
    {ServerConfig::Icinga2Server, icingaSource, icingaProblemsPage, icingaSender},
    {ServerConfig::AlertmanagerServer, alertmanagerSource, AlertmanagerSource::problemsPage, alertmanagerSender,
     AlertmanagerCommand::noRecheck},
};

} // namespace

// Always returns an entry, so callers use the reference without a check, and it stays valid as
// long as the program runs.
const ServerKinds::Kind &ServerKinds::of(const ServerConfig &config)
{
    for (const Kind &kind : kinds)
        if (kind.type == config.ServerType)
            return kind;
    return kinds[0];
}

QString ServerKinds::noRecheckText(const ServerConfig &config)
{
    const char *why = of(config).noRecheck;
    // Translated at each call and not in the table, so the text follows the language in use at
    // that moment.
    return why ? QCoreApplication::translate("ServerKinds", why) : QString();
}

// What the session and the command menu declare, answered from the table.

std::unique_ptr<ProblemSource> ProblemSource::create(const ServerConfig &config)
{
    return ServerKinds::of(config).source(config);
}

// Tells whether two versions of a profile are alike in the settings compared here. A new port
// gives false; a new login or another choice of states still gives true. A setting that a source
// fixes when it is created belongs in this comparison.
bool ProblemSource::serves(const ServerConfig &before, const ServerConfig &after)
{
    return before.ServerType == after.ServerType && before.DataSource == after.DataSource
        && before.ServerAddress == after.ServerAddress
        && before.ServerPort == after.ServerPort && before.UserDefNagiosExecDir == after.UserDefNagiosExecDir;
}

QString ProblemSource::problemsPage(const ServerConfig &config, Part part)
{
    return ServerKinds::of(config).problemsPage(config, part);
}

CommandSender *CommandSender::create(const ServerConfig &config, const NagiosObjectInfo &info, CommandKind kind,
                                     const CommandOptions &options, const QString &author, QObject *parent)
{
    const ServerKinds::Kind &entry = ServerKinds::of(config);
    // A null result means that the kind takes no commands, so callers must test for it.
    return entry.sender ? entry.sender(config, info, kind, options, author, parent) : nullptr;
}
