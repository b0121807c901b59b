#include "ProblemSource.h"

#include "NagiosJsonSource.h"
#include "NagiosPagesSource.h"
#include "ServerConfig.h"

std::unique_ptr<ProblemSource> ProblemSource::create(const ServerConfig &config)
{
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
    return before.DataSource == after.DataSource && before.ServerAddress == after.ServerAddress
        && before.ServerPort == after.ServerPort && before.UserDefNagiosExecDir == after.UserDefNagiosExecDir;
}
