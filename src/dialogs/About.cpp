/*
 * Builds a fixed-size window, completes the form's label texts with version and date, and centres
 * it by the screen's size. Closing it also deletes it, so it must be created with new and not
 * touched after closing.
 */
#include "About.h"

#include "ProgramVersion.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

const char *const About::releaseDate = "23.07.2009";

About::About(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    ui.setupUi(this);
    setFixedSize(298, 102);
    // The version and the date are not translated.
    ui.lbVersion->setText(ui.lbVersion->text() + ProgramVersion::displayText());
    ui.lbDate->setText(ui.lbDate->text() + QLatin1String(releaseDate));

    // With no screen at all 1024x768 is assumed, which puts the 298x102 window at 363, 333.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
}

void About::closeEvent(QCloseEvent *event)
{
    event->accept();
    deleteLater();
}
