// Runs the commands the user chooses for an object (from the object list, a
// popup, later the problems window): asks for what a command needs in its
// dialog, sends it with the CommandSender of the profile's own server and tells
// how it went. One command per object at a time: while its dialog is open or
// it is on its way, a second choice for the same object sends nothing.
#pragma once

#include "CommandKind.h"
#include "NagiosObjectInfo.h"
#include "ServerConfig.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class CommandSender;
class QDialog;

class NagiosActions : public QObject
{
    Q_OBJECT

public:
    explicit NagiosActions(QObject *parent = nullptr);
    ~NagiosActions() override;

    // Opens the dialog of a command that needs one; the command is sent only
    // when the user confirms it there. Recheck is sent at once.
    void request(const ServerConfig &config, const NagiosObjectInfo &info, CommandKind kind);

    // A dialog is open or a command is under way for the object.
    bool isBusy(const QString &profileName, const NagiosObjectInfo &info) const;

    // "SERVICE on HOST" or "HOST", as the messages name an object.
    static QString objectText(const NagiosObjectInfo &info);
    // The desktop user's login name.
    static QString desktopUserName();

signals:
    // A command was accepted by the server: a short confirmation for the tray.
    void confirmation(const QString &title, const QString &text);
    // Every command that ended, however it ended (CommandSender::Outcome).
    void commandFinished(const QString &profileName, const NagiosObjectInfo &info, CommandKind kind, int outcome,
                         const QString &errorText);

private:
    void send(const ServerConfig &config, const NagiosObjectInfo &info, CommandKind kind,
              const CommandOptions &options);
    // The texts name the profile's kind of server.
    void report(const QString &key, const QString &profileName, ServerConfig::ServerKind type,
                const NagiosObjectInfo &info, CommandKind kind, CommandSender *command);
    static QString busyKey(const QString &profileName, const NagiosObjectInfo &info);
    // A warning box that the command was not carried out.
    static void showNotSent(const QString &text);

    // What the dialogs offer next, within this run.
    CommandOptions lastAcknowledge;
    CommandOptions lastDowntime;
    // Objects with an open dialog or a command under way, and the dialog.
    QHash<QString, QPointer<QDialog>> busy;
};
