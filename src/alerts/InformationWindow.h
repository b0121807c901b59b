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

public slots:
    void processCbAutoClose(bool checked);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Fills the labels of the plugin output and since when, if known; the
    // height they need.
    int showDetails(const NagiosObjectInfo &info);

    Ui::InformationWindowClass ui;
    QTimer popupTimer;
};
