// Stands in for the desktop's browser: set it as the URL handler of the
// schemes a test cares about, and it records what would have been opened.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};
