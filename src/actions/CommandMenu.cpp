/*
 * Builds a menu of one page entry and three command entries, and turns a click on a command into
 * commandChosen() with its kind, leaving the sending to whoever listens.
 */
#include "CommandMenu.h"

#include "AlertTexts.h"

namespace {

// Not an address: the object list's handler opens nothing for it.
const char commandDatum[] = "vigitray-command";

} // namespace

CommandMenu::CommandMenu(const QString &title, const QString &link, QWidget *parent)
    : QMenu(title, parent)
{
    const bool webLink = AlertTexts::isWebLink(link);
    page = addAction(tr("Open page"));
    // Without a web link the entry still gets the placeholder datum, so the whole menu's handler
    // finds one on each entry.
    page->setData(webLink ? link : QString::fromLatin1(commandDatum));
    page->setEnabled(webLink);
    addCommand(tr("Acknowledge..."), CommandKind::Acknowledge);
    addCommand(tr("Schedule downtime..."), CommandKind::ScheduleDowntime);
    addCommand(tr("Recheck now"), CommandKind::RecheckNow);
}

void CommandMenu::addCommand(const QString &text, CommandKind kind)
{
    QAction *action = addAction(text);
    action->setData(QString::fromLatin1(commandDatum));
    commands.append({kind, action});
    connect(action, &QAction::triggered, this, [this, kind] { emit commandChosen(kind); });
}

QAction *CommandMenu::commandAction(CommandKind kind) const
{
    for (const auto &command : commands)
        if (command.first == kind)
            return command.second;
    return nullptr;
}

void CommandMenu::declineRecheck(const QString &why)
{
    if (why.isEmpty())
        return;
    // Not null, since the constructor adds an action for this kind.
    QAction *recheck = commandAction(CommandKind::RecheckNow);
    recheck->setEnabled(false);
    recheck->setToolTip(why);
    // QMenu does not show the tool tips of its actions by default, so the reason would stay
    // hidden.
    setToolTipsVisible(true);
}
