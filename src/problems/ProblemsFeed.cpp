/*
 * Copies each session's problems and failure time into the model, then removes the rows of
 * profiles that no session carries.
 */
#include "ProblemsFeed.h"

#include "ProblemsModel.h"
#include "ServerSession.h"

#include <QSet>

namespace ProblemsFeed {

void update(ProblemsModel &model, const QList<ServerSession *> &sessions)
{
    QSet<QString> present;
    for (const ServerSession *session : sessions) {
        const QString &profile = session->config().ProfileName;
        present.insert(profile);
        if (session->isRunning()) {
            model.setProfileProblems(profile, session->problemHosts() + session->problemServices());
            // A null time takes the last-known mark off again once the session has recovered.
            model.setProfileNoAnswerSince(profile,
                                          session->showsLastKnown() ? session->noAnswerTime() : QDateTime());
        } else {
            model.removeProfile(profile);
        }
    }
    // profiles() returns its own list, so removing rows inside the loop is harmless.
    for (const QString &profile : model.profiles())
        if (!present.contains(profile))
            model.removeProfile(profile);
}

} // namespace ProblemsFeed
