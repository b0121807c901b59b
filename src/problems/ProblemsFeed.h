// Hands the sessions' current problems to the problems table: one call after
// each thing a session reports, and before the window opens.
#pragma once

#include <QList>

class ProblemsModel;
class ServerSession;

namespace ProblemsFeed {

// A profile whose monitoring is off shows nothing; one whose monitoring has
// failed keeps its last known problems, marked as such; a profile that is
// gone (deleted or renamed) leaves the table.
void update(ProblemsModel &model, const QList<ServerSession *> &sessions);

} // namespace ProblemsFeed
