// What every problem source's lines mean to the session whatever the kind:
// a link relative to the server's CGI directory, a status class with a
// handled suffix (ACK, SCHED), and the patterns users write for filters.
#pragma once

#include <QRegularExpression>
#include <QString>

struct ServerConfig;

namespace LinePatterns {

// "http://host[:port]" + CGI directory; the port is left out when it is the
// scheme's own ("80" for HTTP, "443" for HTTPS, compared as text).
QString serverUrlPrefix(const ServerConfig &config);

// A status class read without its prefix ("CRITICALACK", "WARNINGSCHED"):
// removes the handled suffix and returns the NagiosObjectInfo::HandledMark it
// stands for. A status that is nothing but the suffix stays whole.
int takeHandledSuffix(QString &status);

// Absolute address of an object's page from the href captured on the page.
QString objectLink(const ServerConfig &config, const QString &capturedHref);

// A pattern as the program applies it to page lines and names: case
// insensitive, "." matching every character. Profiles store patterns written
// for Qt 4's engine, whose "." had no exception for line breaks. An invalid
// pattern stays invalid; callers treat it as matching nothing.
QRegularExpression userPattern(const QString &pattern);

// True when the pattern compiled and is found somewhere in the text.
bool foundIn(const QRegularExpression &pattern, const QString &text);

} // namespace LinePatterns
