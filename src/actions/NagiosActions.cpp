/*
 * Carries a command from the user's choice to the report of its outcome. request() opens a dialog
 * where the command needs one, send() creates and starts the sender, and report() tells the user
 * and emits commandFinished(). The busy map ties these steps together: an object has an entry
 * while its dialog is open or its command is under way, which keeps a second command for it from
 * starting. The last accepted options are kept and offered in the next dialog of the same kind.
 */
#include "NagiosActions.h"

#include "AcknowledgeDialog.h"
#include "CommandForm.h"
#include "CommandSender.h"
#include "DowntimeDialog.h"

#include <QLoggingCategory>
#include <QMessageBox>

#include <pwd.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcActions)

NagiosActions::NagiosActions(QObject *parent)
    : QObject(parent)
{
}

// The dialogs have no parent, so they are deleted here. Entries of commands under way hold null,
// which delete ignores; their senders are children of this object and go with it.
NagiosActions::~NagiosActions()
{
    for (const QPointer<QDialog> &dialog : std::as_const(busy))
        delete dialog.data();
}

QString NagiosActions::busyKey(const QString &profileName, const NagiosObjectInfo &info)
{
    // The object type is part of the key, so a host and a service with equal names in one profile
    // do not block each other.
    return profileName + QLatin1Char('\n') + QString::number(info.objectType) + QLatin1Char('\n') + info.objectName;
}

bool NagiosActions::isBusy(const QString &profileName, const NagiosObjectInfo &info) const
{
    return busy.contains(busyKey(profileName, info));
}

QString NagiosActions::objectText(const NagiosObjectInfo &info)
{
    const CommandForm::Target target = CommandForm::targetOf(info);
    if (target.isService())
        return tr("%1 on %2").arg(target.service, target.host);
    return target.host;
}

QString NagiosActions::desktopUserName()
{
    // getpwuid() returns null when the user has no entry in the password database; the environment
    // then supplies the name, which may be empty.
    if (const passwd *entry = getpwuid(getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

void NagiosActions::request(const ServerConfig &config, const NagiosObjectInfo &info, CommandKind kind)
{
    const QString key = busyKey(config.ProfileName, info);
    const auto found = busy.constFind(key);
    if (found != busy.constEnd()) {
        qCDebug(lcActions) << "A command for this object is already open or under way";
        // Null here means the command is being sent and there is no window to raise; the request
        // is dropped either way.
        if (QDialog *dialog = found->data()) {
            dialog->raise();
            dialog->activateWindow();
        }
        return;
    }
    if (!CommandForm::targetOf(info).isValid())
        return;

    // A recheck has nothing to ask, so it skips the dialog and goes out with default options.
    if (kind == CommandKind::RecheckNow) {
        send(config, info, kind, CommandOptions());
        return;
    }

    QDialog *dialog;
    const QString object = objectText(info);
    if (kind == CommandKind::Acknowledge)
        dialog = new AcknowledgeDialog(object, lastAcknowledge);
    else
        dialog = new DowntimeDialog(object, lastDowntime);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Entered before the dialog is shown, so a repeated request finds this one and raises it.
    busy.insert(key, dialog);
    connect(dialog, &QDialog::finished, this, [this, key, dialog, config, info, kind](int result) {
        // The entry must go before send() is called, because send() returns at once for a busy key
        // and the accepted command would be lost. A cancelled dialog frees the object here as
        // well.
        busy.remove(key);
        if (result != QDialog::Accepted)
            return;
        CommandOptions options;
        if (kind == CommandKind::Acknowledge) {
            // The dialog still exists at this point: closing with WA_DeleteOnClose deletes it
            // later, from the event loop.
            options = static_cast<AcknowledgeDialog *>(dialog)->options();
            lastAcknowledge = options;
        } else {
            options = static_cast<DowntimeDialog *>(dialog)->options();
            lastDowntime = options;
        }
        send(config, info, kind, options);
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void NagiosActions::send(const ServerConfig &config, const NagiosObjectInfo &info, CommandKind kind,
                         const CommandOptions &options)
{
    const QString key = busyKey(config.ProfileName, info);
    if (busy.contains(key))
        return;
    CommandSender *command = CommandSender::create(config, info, kind, options,
                                                   CommandForm::author(config, desktopUserName()), this);
    // No sender means this kind of server takes no commands; nothing has been marked busy yet, so
    // there is nothing to undo.
    if (!command)
        return;
    // Marked before start(), so that a sender finishing at once still has its entry removed by
    // report(). Null stands for a command without a dialog.
    busy.insert(key, nullptr);
    const QString profileName = config.ProfileName;
    const ServerConfig::ServerKind type = config.ServerType;
    connect(command, &CommandSender::finished, this, [this, key, profileName, type, info, kind, command] {
        report(key, profileName, type, info, kind, command);
    });
    command->start();
}

void NagiosActions::report(const QString &key, const QString &profileName, ServerConfig::ServerKind type,
                           const NagiosObjectInfo &info, CommandKind kind, CommandSender *command)
{
    // Freed before any signal goes out, so a slot that reacts to the outcome can request a new
    // command for the same object.
    busy.remove(key);
    // Deletion is deferred because this runs inside the sender's own finished() signal, and its
    // outcome and text are still read below.
    command->deleteLater();
    const QString object = objectText(info);
    const CommandSender::Outcome outcome = command->outcome();
    const QString errorText = command->errorText();
    if (outcome == CommandSender::Submitted) {
        // Each text names the kind of server whole, for the translations.
        const bool icinga2 = type == ServerConfig::Icinga2Server;
        QString text;
        switch (kind) {
        case CommandKind::Acknowledge:
            text = icinga2 ? tr("The acknowledgement of %1 was sent to Icinga 2.")
                           : tr("The acknowledgement of %1 was sent to Nagios.");
            break;
        case CommandKind::ScheduleDowntime:
            text = icinga2 ? tr("The downtime of %1 was sent to Icinga 2.") : tr("The downtime of %1 was sent to Nagios.");
            break;
        case CommandKind::RecheckNow:
            text = icinga2 ? tr("A check of %1 was asked of Icinga 2.") : tr("A check of %1 was asked of Nagios.");
            break;
        }
        // Both commands are silences there.
        if (type == ServerConfig::AlertmanagerServer)
            text = tr("The silence of %1 was sent to Alertmanager.");
        emit confirmation(tr("Vigitray: command sent"), text.arg(object));
    } else {
        QString refused = tr("Nagios refused the command for %1 (profile '%2'):\n\"%3\"");
        if (type == ServerConfig::Icinga2Server)
            refused = tr("Icinga 2 refused the command for %1 (profile '%2'):\n\"%3\"");
        else if (type == ServerConfig::AlertmanagerServer)
            refused = tr("Alertmanager refused the silence for %1 (profile '%2'):\n\"%3\"");
        // The three values go in with one arg() call, so a "%1" or "%2" inside the server's words
        // or a name is not taken for a placeholder.
        showNotSent(outcome == CommandSender::Refused ? refused.arg(object, profileName, errorText)
                                                      : tr("The command for %1 (profile '%2') could not be sent:\n%3")
                                                            .arg(object, profileName, errorText));
    }
    // Emitted for success and failure alike, after the user has been told.
    emit commandFinished(profileName, info, kind, outcome, errorText);
}

void NagiosActions::showNotSent(const QString &text)
{
    // The server's words are shown as they are, never as markup.
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Vigitray: command not carried out"), text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // show() does not wait for an answer, so report() goes on to emit commandFinished() while the
    // box is open; the box has no parent and deletes itself when closed.
    box->show();
}
