// HTTP passwords in the desktop's credential store (Secret Service through
// QtKeychain): service "Vigitray", account = profile name. Every job is
// bounded by a timeout and nothing is ever written anywhere in the clear.
#pragma once

#include <QString>

namespace PasswordStore {

enum class Result { Ok, NotFound, Unavailable };

Result readPassword(const QString &account, QString *password);
// An empty password removes the entry.
Result writePassword(const QString &account, const QString &password);
Result deletePassword(const QString &account);
// Moves the entry of a renamed profile; nothing to move is fine.
Result movePassword(const QString &from, const QString &to);

// False once a job has failed or timed out in this run; reads then give up at
// once so that start-up never waits on a silent service more than once.
// A later successful write makes it true again.
bool isAvailable();
QString lastError();

int timeoutMs();
void setTimeoutMs(int ms);
// Forget a failure (tests).
void resetAvailability();

} // namespace PasswordStore
