// The debug lines of the polling sessions ("Inc httpErrorsCount", "Not a
// status page from ..."), recorded while installed, for tests that count them.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace PollingLog {

inline QStringList &lines()
{
    static QStringList recorded;
    return recorded;
}

inline QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "vigitray.polling") == 0)
        lines() << message;
    if (previousHandler())
        previousHandler()(type, context, message);
}

inline void install()
{
    previousHandler() = qInstallMessageHandler(record);
}

inline void uninstall()
{
    qInstallMessageHandler(previousHandler());
    previousHandler() = nullptr;
}

} // namespace PollingLog
