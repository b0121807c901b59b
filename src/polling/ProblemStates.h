// The problem states a profile selects, as bits. Nagios's statusjson.cgi
// uses these values; the Icinga 2 reader maps its states onto them too, so
// that one profile's flags mean the same for every kind of server.
#pragma once

struct ServerConfig;

class ProblemStates
{
public:
    static constexpr int hostDown = 4;
    static constexpr int hostUnreachable = 8;
    static constexpr int serviceWarning = 4;
    static constexpr int serviceUnknown = 8;
    static constexpr int serviceCritical = 16;

    // The host states (hosts true) or service states the basic flags select.
    static int wanted(bool hosts, const ServerConfig &config);
};
