// The popup that announces one change of status: red for a problem, green
// for a recovery. It has no parent and deletes itself when closed.
#pragma once

#include "NagiosObjectInfo.h"
#include "ServerConfig.h"
#include "ui_InformationWindow.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

class QCloseEvent;

class InformationWindow : public QWidget
{
    Q_OBJECT

public:
    InformationWindow(QWidget *parent, const NagiosObjectInfo &info, const ServerConfig &config,
                      const QPoint &position);
    ~InformationWindow() override;

    const QTimer &autoCloseTimer() const { return popupTimer; }
    Ui::InformationWindowClass &form() { return ui; }

    // Length of the auto-close time's unit, a minute unless a test shortens it.
    static void setMinuteForTests(int milliseconds);
    static int minuteForPopups();
    // Frame and stacking of every alert popup.
    static Qt::WindowFlags popupFlags(bool stayOnTop);

public slots:
    void processCbAutoClose(bool checked);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui::InformationWindowClass ui;
    QTimer popupTimer;
};
