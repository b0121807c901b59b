// Records every alert window and every tray message as the toolkit shows
// them, so that alerts replaced within one pass are counted too.
#pragma once

#include "InformationWindow.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTextDocument>

#include <algorithm>

class AlertWatcher : public QObject
{
    Q_OBJECT

public:
    struct Popup
    {
        QPointer<InformationWindow> window;
        QString name;
        QString status;
    };

    QList<Popup> popups;
    QStringList balloons; // "title|text"
    // Tray messages are not escaped: the toolkit shows their texts as plain text.
    bool balloonsPlainText = true;

    AlertWatcher() { qApp->installEventFilter(this); }
    ~AlertWatcher() override { qApp->removeEventFilter(this); }

    // "name status" of each popup, in the order they were shown.
    QStringList popupSummary() const
    {
        QStringList out;
        for (const Popup &popup : popups)
            out << popup.name + QLatin1Char(' ') + popup.status;
        return out;
    }

    static QString plainTextOf(const QString &html)
    {
        QTextDocument document;
        document.setHtml(html);
        return document.toPlainText();
    }

    static bool isBalloon(const QObject *object) { return object->inherits("QBalloonTip"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto *window = qobject_cast<InformationWindow *>(watched)) {
            if (!std::any_of(popups.begin(), popups.end(), [window](const Popup &p) { return p.window == window; }))
                popups.append({window, plainTextOf(window->form().lbHostLink->text()),
                               window->form().lbStatus->text()});
        } else if (isBalloon(watched)) {
            QStringList texts;
            for (const QLabel *label : watched->findChildren<QLabel *>())
                if (!label->text().isEmpty()) {
                    texts << label->text();
                    balloonsPlainText = balloonsPlainText && label->textFormat() == Qt::PlainText;
                }
            balloons << texts.join(QLatin1Char('|'));
        }
        return false;
    }
};
