// A command to Nagios through the profile's cmd.cgi: a GET of the command's
// form for the CSRF pair, then the POST.
#pragma once

#include "CommandForm.h"
#include "CommandKind.h"
#include "CommandSender.h"
#include "ServerConfig.h"

class QNetworkAccessManager;
class QNetworkReply;

class NagiosCommand : public CommandSender
{
    Q_OBJECT

public:
    // cmd.cgi's pages are a few kilobytes.
    static constexpr qint64 maxAnswerBytes = qint64(4) * 1024 * 1024;
    static constexpr int transferTimeoutMs = 30000;

    NagiosCommand(const ServerConfig &config, const CommandForm::Target &target, CommandKind kind,
                  const CommandOptions &options, const QString &author, QObject *parent = nullptr);

    void start() override;

private:
    void processFinished(QNetworkReply *reply);
    // The page of a reply that arrived whole with 200; otherwise finishes
    // as Failed and returns false.
    bool readPage(QNetworkReply *reply, QString *page);
    void formReceived(QNetworkReply *reply, const QString &page);
    void finish(Outcome outcome, const QString &text) override;

    ServerConfig m_config;
    CommandForm::Target m_target;
    CommandKind m_kind;
    CommandOptions m_options;
    QString m_author;
    QNetworkAccessManager *http = nullptr;
    QNetworkReply *formReply = nullptr;
    QNetworkReply *postReply = nullptr;
};
