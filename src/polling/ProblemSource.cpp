/*
 * Supplies the defaults of a source without a stream, and folds a single update into the line
 * known for an object.
 */
#include "ProblemSource.h"

ProblemSource::Request ProblemSource::streamRequest(const ServerConfig &) const
{
    return Request();
}

QList<ProblemSource::Update> ProblemSource::readStream(const QByteArray &, const ServerConfig &)
{
    return {};
}

void ProblemSource::resetStream()
{
}

qint64 ProblemSource::streamSilenceLimitMs(qint64) const
{
    return 0;
}

bool ProblemSource::apply(const Update &update, std::optional<ScannedLine> *line)
{
    if (update.hasState && update.status.isEmpty()) {
        line->reset();
        return true;
    }
    // Only a reported problem state can make an unknown object known; marks or output alone
    // cannot.
    if (!*line && (!update.hasState || !update.reported))
        return false;
    ScannedLine next = line->value_or(ScannedLine());
    if (!*line) {
        next.name = update.name;
        next.host = update.host;
        next.link = update.link;
        next.displayName = update.displayName;
        next.hostDisplayName = update.hostDisplayName;
        next.maxAttempts = update.maxAttempts;
    }
    if (update.hasState) {
        // Must run before the status is overwritten: a repeated status keeps its earlier time, and
        // a zero time never replaces a known one.
        if ((!*line || next.status != update.status) && update.since > 0)
            next.lastStateChange = update.since;
        next.status = update.status;
        next.reported = update.reported;
        next.stateType = update.stateType;
        if (update.attempt > 0)
            next.currentAttempt = update.attempt;
    }
    if (update.hasOutput)
        next.pluginOutput = update.pluginOutput;
    // Clearing comes last, so a bit both set and cleared ends up cleared.
    next.handled = (next.handled | update.marksSet) & ~update.marksCleared;
    *line = next;
    return true;
}
