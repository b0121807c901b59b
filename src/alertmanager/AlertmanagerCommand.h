// A command to Alertmanager for one alert: a silence matching exactly that
// alert's labels. The alerts are asked first for the labels of the alert the
// record stands for, then the silence is posted. Acknowledge silences it from
// now for the options' duration; Schedule downtime likewise, as its dialog
// chose. Alertmanager has nothing to recheck.
#pragma once

#include "CommandKind.h"
#include "CommandSender.h"
#include "ServerConfig.h"

class QNetworkAccessManager;
class QNetworkReply;

class AlertmanagerCommand : public CommandSender
{
    Q_OBJECT

public:
    // A list of alerts may be large; a silence's answer is a few bytes.
    static constexpr qint64 maxAnswerBytes = qint64(64) * 1024 * 1024;
    static constexpr int transferTimeoutMs = 30000;
    // Why it sends no recheck (untranslated, in the context "ServerKinds").
    static const char *const noRecheck;

    AlertmanagerCommand(const ServerConfig &config, const QString &objectName, CommandKind kind,
                        const CommandOptions &options, const QString &author, QObject *parent = nullptr);

    void start() override;

private:
    void processFinished(QNetworkReply *reply);
    void alertsReceived(const QByteArray &body);
    void finish(Outcome outcome, const QString &text) override;

    ServerConfig m_config;
    QString m_objectName;
    CommandKind m_kind;
    CommandOptions m_options;
    QString m_author;
    QNetworkAccessManager *http = nullptr;
    QNetworkReply *alertsReply = nullptr;
    QNetworkReply *silenceReply = nullptr;
};
