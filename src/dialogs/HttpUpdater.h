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

    // Outcome of the last check. It is also false before the first one, so false alone doesn't
    // prove that a check has run.
    bool hasError() const { return error; }
    QString errorString() const { return m_errorString; }
    QString versionString() const { return m_versionString; }
    // Stays 0, with an empty version string and link, as long as no version has been stored.
    quint32 versionNumber() const { return m_versionNumber; }
    QString downloadLink() const { return m_downloadLink; }
    bool isChecking() const { return reply != nullptr; }

public slots:
    void check();

signals:
    // Emitted after the error state is set, so a directly connected slot can already call
    // hasError() and errorString().
    void checkUpdateFinished();

private slots:
    void checkFinished(bool error);

private:
    QNetworkAccessManager *http = nullptr;
    QNetworkReply *reply = nullptr;
    bool useSsl = false;
    bool verifyPeer = true;
    QString host;
    quint16 port = 80;
    QString path;
    QString fileName;
    bool error = false;
    QString m_errorString;
    QString m_versionString;
    quint32 m_versionNumber = 0;
    QString m_downloadLink;
};
