#include "ProblemSource.h"

#include "IcingaSource.h"
#include "NagiosJsonSource.h"
#include "NagiosPagesSource.h"
#include "ServerConfig.h"
#include "StatusPatterns.h"

std::unique_ptr<ProblemSource> ProblemSource::create(const ServerConfig &config)
{
    if (config.isIcinga2())
        return std::make_unique<IcingaSource>();
    switch (config.DataSource) {
    case ServerConfig::JsonSource:
        return std::make_unique<NagiosJsonSource>(false);
    case ServerConfig::AutoSource:
        return std::make_unique<NagiosJsonSource>(true);
    case ServerConfig::PagesSource:
        break;
    }
    return std::make_unique<NagiosPagesSource>();
}

bool ProblemSource::serves(const ServerConfig &before, const ServerConfig &after)
{
    return before.ServerType == after.ServerType && before.DataSource == after.DataSource
        && before.ServerAddress == after.ServerAddress
        && before.ServerPort == after.ServerPort && before.UserDefNagiosExecDir == after.UserDefNagiosExecDir;
}

QString ProblemSource::problemsPage(const ServerConfig &config, Part part)
{
    if (config.isIcinga2()) {
        return IcingaSource::pageAddress(config, part == Hosts ? QStringLiteral("monitoring/list/hosts?host_problem=1")
                                                               : QStringLiteral("monitoring/list/services?service_problem=1"));
    }
    return StatusPatterns::serverUrlPrefix(config)
        + (part == Hosts ? config.UserDefHostsRequest : config.UserDefServicesRequest);
}

ProblemSource::Request ProblemSource::streamRequest(const ServerConfig &) const
{
    return Request();
}

QList<ProblemSource::Update> ProblemSource::readStream(const QByteArray &, const ServerConfig &)
{
    return {};
}

void ProblemSource::resetStream()
{
}

qint64 ProblemSource::streamSilenceLimitMs(qint64) const
{
    return 0;
}

bool ProblemSource::apply(const Update &update, std::optional<ScannedLine> *line)
{
    if (update.hasState && update.status.isEmpty()) {
        line->reset();
        return true;
    }
    if (!*line && (!update.hasState || !update.reported))
        return false;
    ScannedLine next = line->value_or(ScannedLine());
    if (!*line) {
        next.name = update.name;
        next.host = update.host;
        next.link = update.link;
        next.displayName = update.displayName;
        next.hostDisplayName = update.hostDisplayName;
        next.maxAttempts = update.maxAttempts;
    }
    if (update.hasState) {
        if ((!*line || next.status != update.status) && update.since > 0)
            next.lastStateChange = update.since;
        next.status = update.status;
        next.reported = update.reported;
        next.stateType = update.stateType;
        if (update.attempt > 0)
            next.currentAttempt = update.attempt;
    }
    if (update.hasOutput)
        next.pluginOutput = update.pluginOutput;
    next.handled = (next.handled | update.marksSet) & ~update.marksCleared;
    *line = next;
    return true;
}
