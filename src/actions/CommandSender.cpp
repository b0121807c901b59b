#include "CommandSender.h"

#include "CommandForm.h"
#include "NagiosCommand.h"
#include "ServerConfig.h"

CommandSender::CommandSender(QObject *parent)
    : QObject(parent)
{
}

CommandSender *CommandSender::create(const ServerConfig &config, const NagiosObjectInfo &info, CommandKind kind,
                                     const CommandOptions &options, const QString &author, QObject *parent)
{
    return new NagiosCommand(config, CommandForm::targetOf(info), kind, options, author, parent);
}

bool CommandSender::settle(Outcome outcome, const QString &text)
{
    if (m_outcome != Running)
        return false;
    m_outcome = outcome;
    m_errorText = text;
    return true;
}
