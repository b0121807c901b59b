// Problems read from Icinga 2's REST API: one objects query for the hosts and
// one for the services at each poll, each asking for every problem state and
// only the attributes the records need.
#pragma once

#include "CheckBeat.h"
#include "IcingaEventReader.h"
#include "ProblemSource.h"

#include <QCoreApplication>
#include <QHash>

class IcingaSource : public ProblemSource
{
    Q_DECLARE_TR_FUNCTIONS(IcingaSource)

public:
    IcingaSource();

    QList<Request> pollRequests(const ServerConfig &config) const override;
    Reading read(Part part, int httpStatus, const QByteArray &body, const ServerConfig &config) override;

    // Icinga's event stream (/v1/events) on a queue of this source's own.
    Request streamRequest(const ServerConfig &config) const override;
    QList<Update> readStream(const QByteArray &bytes, const ServerConfig &config) override;
    void resetStream() override;
    // Icinga sends no heartbeat; the stream carries every check result,
    // whose pace tells how long a silence may last.
    qint64 streamSilenceLimitMs(qint64 unknownMs) const override;

    // What one event tells of its object, for the profile's selected states.
    Update updateOf(const IcingaEvent &event, const ServerConfig &config) const;

    // The object's page in Icinga Web 2 under the profile's IcingaWebUrl;
    // empty without one, so that no page is offered.
    static QString pageAddress(const ServerConfig &config, const QString &relativePage);

private:
    // What a query told of an object that events do not tell: its display
    // names and how many check attempts it has, for every object a query
    // returned (as many as the server has, at most).
    struct Remembered
    {
        QString displayName;
        QString hostDisplayName;
        int maxAttempts = 0;
    };
    static QString keyOf(Part part, const QString &name, const QString &host);
    void remember(Part part, const ScannedLine &line);

    IcingaEventReader stream;
    CheckBeat beat;
    QString queue;
    QHash<QString, Remembered> remembered;
};
