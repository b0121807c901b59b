// Runs one command of a sandbox script (tests/support/*/…-sandbox.sh) with
// bash, keeping the event loop turning meanwhile when there is one: the code
// under test may be talking to the sandbox while the script works.
#pragma once

#include <QString>
#include <QStringList>

namespace SandboxScript {

// True when the script exited with 0. *output holds what it printed (both
// channels), with a note when it did not finish within timeoutSeconds.
bool run(const QString &script, const QStringList &arguments, int timeoutSeconds, QString *output);

} // namespace SandboxScript
