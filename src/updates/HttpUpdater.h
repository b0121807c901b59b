// Fetches the version file from the maker's web server and parses it.
#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

class HttpUpdater : public QObject
{
    Q_OBJECT

public:
    HttpUpdater(const QString &host, quint16 port, const QString &path, const QString &fileName,
                bool checkNow, bool useSsl, bool verifyPeer);
    ~HttpUpdater() override;

    // Results of the last check that ended; valid once checkUpdateFinished()
    // has been emitted.
    bool hasError() const { return error; }
    QString errorString() const { return m_errorString; }
    QString versionString() const { return m_versionString; }
    quint32 versionNumber() const { return m_versionNumber; }
    QString downloadLink() const { return m_downloadLink; }
    bool isChecking() const { return reply != nullptr; }

    // For tests only: every check from now on asks this host and port instead
    // of the ones given to the constructor (an empty host included), until
    // clearServerOverride(). Not reachable by the user in any way.
    static void overrideServerForTests(const QString &host, quint16 port);
    static void clearServerOverride();

public slots:
    // Starts a check. While one is running, a second request is ignored:
    // the running one ends and reports as usual.
    void check();

signals:
    void checkUpdateFinished();

private slots:
    void checkFinished(bool error);

private:
    void finish();

    QNetworkAccessManager *http = nullptr;
    QNetworkReply *reply = nullptr;
    bool useSsl = false;
    bool verifyPeer = true;
    QString host;
    quint16 port = 80;
    QString path;
    QString fileName;
    bool error = false;
    bool bodyTooLarge = false;
    QString m_errorString;
    QString m_versionString;
    quint32 m_versionNumber = 0;
    QString m_downloadLink;
};
