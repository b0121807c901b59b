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

bool ProblemSource::apply(const Update &update, std::optional<ScannedLine> *line)
{
    if (update.hasState && update.status.isEmpty()) {
        line->reset();
        return true;
    }
    if (!*line && !update.hasState)
        return false;
    ScannedLine next = line->value_or(ScannedLine());
    if (!*line) {
        next.name = update.name;
        next.host = update.host;
        next.link = update.link;
    }
    if (update.hasState) {
        if ((!*line || next.status != update.status) && update.since > 0)
            next.lastStateChange = update.since;
        next.status = update.status;
        next.stateType = update.stateType;
    }
    if (update.hasOutput)
        next.pluginOutput = update.pluginOutput;
    next.handled = (next.handled | update.marksSet) & ~update.marksCleared;
    *line = next;
    return true;
}
