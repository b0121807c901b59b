// The expressions that read Nagios status pages, and the addresses built
// from a profile: request paths, object links, status page links.
#pragma once

#include "LinePatterns.h"

#include <QRegularExpression>
#include <QString>

struct ServerConfig;

extern const char *const hostsRegExpTemplate;
extern const char *const srvcsRegExpTemplate;

// Basic mode: the two patterns from the five status flags, positions 1, 2, 3.
void buildBasicRegExps(ServerConfig &config);

namespace StatusPatterns {

// What all kinds' lines share, under the names the Nagios readers use.
using LinePatterns::foundIn;
using LinePatterns::objectLink;
using LinePatterns::serverUrlPrefix;
using LinePatterns::takeHandledSuffix;
using LinePatterns::userPattern;

// Paths of the two status requests, as sent to the server.
QString hostsRequestPath(const ServerConfig &config);
QString servicesRequestPath(const ServerConfig &config);

} // namespace StatusPatterns
