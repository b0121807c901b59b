#include "PasswordStore.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPasswords, "vigitray.passwords")

namespace PasswordStore {

namespace {

const QString serviceName = QStringLiteral("Vigitray");
bool available = true;
QString lastErrorText;
int timeout = 5000;

enum class JobOutcome { Ok, NotFound, Failed, TimedOut };

// Runs a job in a local event loop, bounded by the timeout. A job that times
// out is left to finish (and delete itself) on its own.
JobOutcome runJob(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QPointer<QKeychain::Job> guard(job);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!finished) {
        // Nobody may hear of it any more: the callers' locals are gone by then.
        QObject::disconnect(job, &QKeychain::Job::finished, nullptr, nullptr);
        job->setAutoDelete(true);
        lastErrorText = QStringLiteral("the credential store did not answer in time");
        qCWarning(lcPasswords) << "Credential store job timed out";
        return JobOutcome::TimedOut;
    }
    const QKeychain::Error error = job->error();
    const QString errorText = job->errorString();
    JobOutcome outcome = JobOutcome::Ok;
    if (error == QKeychain::EntryNotFound) {
        outcome = JobOutcome::NotFound;
    } else if (error != QKeychain::NoError) {
        lastErrorText = errorText;
        // No session bus, hence no store at all, is how some systems are (a
        // console, a chroot), not a fault; the user hears of it when a
        // password needs the store.
        if (error == QKeychain::NoBackendAvailable || !QDBusConnection::sessionBus().isConnected())
            qCDebug(lcPasswords) << "No credential store:" << errorText;
        else
            qCWarning(lcPasswords) << "Credential store job failed:" << int(error) << errorText;
        outcome = JobOutcome::Failed;
    }
    delete guard.data();
    return outcome;
}

Result settle(JobOutcome outcome)
{
    switch (outcome) {
    case JobOutcome::Ok:
        return Result::Ok;
    case JobOutcome::NotFound:
        return Result::NotFound;
    case JobOutcome::Failed:
    case JobOutcome::TimedOut:
        break;
    }
    available = false;
    return Result::Unavailable;
}

} // namespace

Result readPassword(const QString &account, QString *password)
{
    if (!available)
        return Result::Unavailable;
    auto *job = new QKeychain::ReadPasswordJob(serviceName);
    job->setKey(account);
    QPointer<QKeychain::ReadPasswordJob> guard(job);
    // Take the text before runJob deletes a finished job.
    QString text;
    QObject::connect(job, &QKeychain::Job::finished, job, [&text, job] { text = job->textData(); });
    const Result result = settle(runJob(job));
    if (result == Result::Ok && password)
        *password = text;
    return result;
}

Result writePassword(const QString &account, const QString &password)
{
    if (password.isEmpty())
        return deletePassword(account);
    auto *job = new QKeychain::WritePasswordJob(serviceName);
    job->setKey(account);
    job->setTextData(password);
    const Result result = settle(runJob(job));
    if (result == Result::Ok)
        available = true;
    return result;
}

Result deletePassword(const QString &account)
{
    auto *job = new QKeychain::DeletePasswordJob(serviceName);
    job->setKey(account);
    const JobOutcome outcome = runJob(job);
    // Deleting what is not there is no failure.
    if (outcome == JobOutcome::NotFound)
        return Result::Ok;
    return settle(outcome);
}

Result movePassword(const QString &from, const QString &to)
{
    QString password;
    const Result read = readPassword(from, &password);
    if (read == Result::NotFound)
        return Result::Ok;
    if (read != Result::Ok)
        return read;
    const Result written = writePassword(to, password);
    if (written != Result::Ok)
        return written;
    return deletePassword(from);
}

bool isAvailable()
{
    return available;
}

QString lastError()
{
    return lastErrorText;
}

int timeoutMs()
{
    return timeout;
}

void setTimeoutMs(int ms)
{
    timeout = ms;
}

void resetAvailability()
{
    available = true;
    lastErrorText.clear();
}

} // namespace PasswordStore
