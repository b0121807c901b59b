// The popup that announces one change of status: red for a problem, green
// for a recovery. It has no parent and deletes itself when closed. A
// problem's popup offers its object's page and commands (its button and its
// context menu).
#pragma once

#include "CommandKind.h"
#include "NagiosObjectInfo.h"
#include "ServerConfig.h"
#include "ui_InformationWindow.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

class QCloseEvent;
class QLabel;
class QMenu;

class InformationWindow : public QWidget
{
    Q_OBJECT

public:
    // Shown at once at `position` (its frame's top-left corner) unless
    // `showNow` is false: then the caller places and shows it, knowing its size.
    InformationWindow(QWidget *parent, const NagiosObjectInfo &info, const ServerConfig &config,
                      const QPoint &position, bool showNow = true);
    ~InformationWindow() override;

    const QTimer &autoCloseTimer() const { return popupTimer; }
    Ui::InformationWindowClass &form() { return ui; }

    // Length of the auto-close time's unit, a minute unless a test shortens it.
    static void setMinuteForTests(int milliseconds);
    static int minuteForPopups();
    // Frame and stacking of every alert popup.
    static Qt::WindowFlags popupFlags(bool stayOnTop);

    // A first line that names the profile (when more than one runs); none
    // for an empty `line`. The popup grows by its height.
    void showProfile(const QString &line);

    // The commands' menu; null in a recovery's popup.
    QMenu *commandsMenu() const { return commands; }

public slots:
    void processCbAutoClose(bool checked);

signals:
    void commandChosen(const QString &profileName, const NagiosObjectInfo &object, CommandKind kind);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Fills the labels of the plugin output and since when, if known; the
    // height they need.
    int showDetails(const NagiosObjectInfo &info);

    Ui::InformationWindowClass ui;
    QTimer popupTimer;
    QMenu *commands = nullptr;
    QLabel *lbProfile = nullptr;
};
