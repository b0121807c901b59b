/*
 * Folds the profile's flags into one mask; 4 and 8 serve both kinds, so a mask needs its `hosts`.
 */
#include "ProblemStates.h"

#include "ServerConfig.h"

int ProblemStates::wanted(bool hosts, const ServerConfig &config)
{
    if (hosts)
        return (config.UseHostDownStat ? hostDown : 0) | (config.UseHostUnreachStat ? hostUnreachable : 0);
    return (config.UseSrvWarnStat ? serviceWarning : 0) | (config.UseSrvUnknStat ? serviceUnknown : 0)
         | (config.UseSrvCritStat ? serviceCritical : 0);
}
