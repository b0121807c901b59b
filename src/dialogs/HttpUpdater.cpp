/*
 * Keeps the outcome of a check in members and then announces it with a signal that carries no
 * data, so receivers read the getters.
 */
#include "HttpUpdater.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

HttpUpdater::HttpUpdater(const QString &host, quint16 port, const QString &path, const QString &fileName,
                         bool checkNow, bool useSsl, bool verifyPeer)
    : useSsl(useSsl)
    , verifyPeer(verifyPeer)
    , host(host)
    , port(port)
    , path(path)
    , fileName(fileName)
{
    // No receiver can be connected yet at this point; the caller has to read hasError() after
    // construction.
    if (checkNow)
        check();
}

HttpUpdater::~HttpUpdater() = default;

void HttpUpdater::check()
{
    error = true;
    m_errorString = tr("Invalid server address or path to update information.");
    emit checkUpdateFinished();
}

void HttpUpdater::checkFinished(bool failed)
{
    error = failed;
    emit checkUpdateFinished();
}
