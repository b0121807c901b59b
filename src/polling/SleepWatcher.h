// Tells when the machine wakes from sleep, as the login manager (logind)
// announces it on the system bus. Polls that were due while the machine
// slept should not wait out a whole period. Without a system bus or login
// manager it stays silent.
#pragma once

#include <QObject>

class SleepWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SleepWatcher(QObject *parent = nullptr);

    // Whether the watcher listens on a system bus at all.
    bool isWatching() const { return watching; }

signals:
    void resumed();

private slots:
    void prepareForSleep(bool sleeping);

private:
    bool watching = false;
};
