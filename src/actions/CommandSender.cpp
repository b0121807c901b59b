#include "CommandSender.h"

#include "CommandForm.h"
#include "IcingaCommand.h"
#include "NagiosCommand.h"
#include "ServerConfig.h"

CommandSender::CommandSender(QObject *parent)
    : QObject(parent)
{
}

CommandSender *CommandSender::create(const ServerConfig &config, const NagiosObjectInfo &info, CommandKind kind,
                                     const CommandOptions &options, const QString &author, QObject *parent)
{
    // Icinga's objects carry their host and service in their Icinga Web
    // link as Nagios's do in theirs; without a link both read the key.
    const CommandForm::Target target = CommandForm::targetOf(info);
    if (config.isIcinga2())
        return new IcingaCommand(config, target.host, target.service, kind, options, author, parent);
    return new NagiosCommand(config, target, kind, options, author, parent);
}

bool CommandSender::settle(Outcome outcome, const QString &text)
{
    if (m_outcome != Running)
        return false;
    m_outcome = outcome;
    m_errorText = text;
    return true;
}
