// The rules a stored profile must pass before its session may poll, and the
// pieces of them the configuration form shares.
#pragma once

#include "ServerConfig.h"

#include <QString>
#include <QStringList>

namespace ProfileChecks {

// Same engine and options the page scan compiles patterns with.
bool isValidPattern(const QString &pattern);
QStringList invalidPatterns(const QStringList &patterns);
// "'a' 'b' ": each invalid item quoted, followed by one blank.
QString quotedItems(const QStringList &items);

// A port text is acceptable when it reads as a number from 1 to 65535.
bool isPortInRange(const QString &port);

// Rich text telling that HTTPS cannot work without the TLS library.
QString httpsLibraryText();

struct LoadCheck
{
    bool valid = true;
    QString error;          // the failing rule's text (without the profile prefix)
    QStringList warnings;   // invalid filter patterns: told, but not fatal
};

// Checks a record read from the store, in rule order, stopping at the first
// failure. An empty port is filled with the default of its protocol.
LoadCheck checkLoadedConfig(ServerConfig &record);

// "Profile 'name': " (or "<empty name>") put before load-time messages.
QString profilePrefix(const QString &profileName);

} // namespace ProfileChecks
