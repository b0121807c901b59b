// A command to Icinga 2 through its REST API: one POST to /v1/actions for the
// object, its answer read by IcingaActions.
#pragma once

#include "CommandKind.h"
#include "CommandSender.h"
#include "ServerConfig.h"

class QNetworkAccessManager;
class QNetworkReply;

class IcingaCommand : public CommandSender
{
    Q_OBJECT

public:
    // The API's answers to an action are a few hundred bytes.
    static constexpr qint64 maxAnswerBytes = qint64(1) * 1024 * 1024;
    static constexpr int transferTimeoutMs = 30000;

    IcingaCommand(const ServerConfig &config, const QString &host, const QString &service, CommandKind kind,
                  const CommandOptions &options, const QString &author, QObject *parent = nullptr);

    void start() override;

private:
    void processFinished(QNetworkReply *reply);
    void finish(Outcome outcome, const QString &text) override;

    ServerConfig m_config;
    QString m_host;
    QString m_service;
    CommandKind m_kind;
    CommandOptions m_options;
    QString m_author;
    QNetworkAccessManager *http = nullptr;
};
