// The popup that stands for many changes of one profile's poll: their counts,
// red when one of them is a problem, green when all recovered. A click on it
// (or its "Show the list" button) asks for that profile's object list, its
// "Problems..." button for the problems window. It has
// no parent and deletes itself when closed.
#pragma once

#include "ServerConfig.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

class AnnouncementBurst;
class QCheckBox;
class QCloseEvent;
class QLabel;
class QMouseEvent;
class QPushButton;

class SummaryWindow : public QWidget
{
    Q_OBJECT

public:
    // Shown at once unless `showNow` is false (see InformationWindow).
    SummaryWindow(const AnnouncementBurst &burst, const ServerConfig &config, const QPoint &position,
                  bool showNow = true);
    ~SummaryWindow() override;

    QString profileName() const { return profile; }
    QString summaryText() const;
    bool showsProblems() const { return problems; }
    const QTimer &autoCloseTimer() const { return popupTimer; }
    QPushButton *showListButton() const { return btnShowList; }
    QPushButton *problemsButton() const { return btnProblems; }
    QPushButton *okButton() const { return closeButton; }

signals:
    void listRequested(const QString &profileName);
    void problemsWindowRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString profile;
    bool problems = false;
    QLabel *lbSummary = nullptr;
    QCheckBox *cbAutoClose = nullptr;
    QPushButton *btnShowList = nullptr;
    QPushButton *btnProblems = nullptr;
    QPushButton *closeButton = nullptr;
    QTimer popupTimer;
};
