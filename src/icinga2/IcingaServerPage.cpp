/*
 * Moves the two Icinga-only settings between a profile record and the form's widgets. The form is
 * shared by the pages of all kinds, so setShown records in onScreen whether this page holds it.
 * show and showDefaults fill the page's own two fields at any time, but touch the shared fields
 * only while onScreen is true. read and collect take the trimmed texts back and set HTTPS
 * themselves, without asking the box.
 */
#include "IcingaServerPage.h"

#include "ui_Vigitray.h"

#include <QFileDialog>
#include <QFileInfo>

IcingaServerPage::IcingaServerPage(Ui::VigitrayClass &form, QObject *parent)
    : ServerKindPage(parent)
    , ui(form)
{
    connect(ui.tbBrowseCaCertificate, &QToolButton::clicked, this, &IcingaServerPage::browseCaCertificate);
    // The form starts with a Nagios profile.
    setShown(false);
}

bool IcingaServerPage::serves(const ServerConfig &record) const
{
    return record.isIcinga2();
}

void IcingaServerPage::setShown(bool shown)
{
    // onScreen starts as true, so the constructor's setShown(false) gets past this check and
    // really hides the widgets.
    if (shown == onScreen)
        return;
    onScreen = shown;
    for (QWidget *widget : std::initializer_list<QWidget *>{ui.lbCaCertificate, ui.edCaCertificate,
                                                            ui.tbBrowseCaCertificate, ui.lbIcingaWebUrl,
                                                            ui.edIcingaWebUrl})
        widget->setVisible(shown);
    if (shown)
        fixSharedFields();
    else
        ui.cbUseHttps->setEnabled(true);
}

void IcingaServerPage::fixSharedFields()
{
    ui.cbUseHttps->setChecked(true);
    ui.cbUseHttps->setEnabled(false);
    ui.cbHardStatesOnly->setEnabled(true);
}

void IcingaServerPage::show(const ServerConfig &c)
{
    ui.edCaCertificate->setText(c.CACertificate);
    ui.edIcingaWebUrl->setText(c.IcingaWebUrl);
    if (onScreen)
        fixSharedFields();
}

void IcingaServerPage::read(ServerConfig &c) const
{
    c.UseHTTPS = true;
    c.CACertificate = ui.edCaCertificate->text().trimmed();
    c.IcingaWebUrl = ui.edIcingaWebUrl->text().trimmed();
}

void IcingaServerPage::showDefaults(bool)
{
    ui.edCaCertificate->clear();
    ui.edIcingaWebUrl->clear();
    // Off screen, the port and the HTTPS box belong to another kind's page and must keep their
    // values.
    if (!onScreen)
        return;
    fixSharedFields();
    ui.edServerPort->setText(ServerConfig::defaultPort(ServerConfig::Icinga2Server, true));
}

void IcingaServerPage::collect(ProfileChecks::FormFields &form) const
{
    form.icinga2 = true;
    form.useHttps = true;
    form.caCertificate = ui.edCaCertificate->text().trimmed();
    form.icingaWebUrl = ui.edIcingaWebUrl->text().trimmed();
}

QWidget *IcingaServerPage::fieldFor(ProfileChecks::Rule rule, QWidget **tab) const
{
    using ProfileChecks::Rule;
    switch (rule) {
    case Rule::CACertificate:
        *tab = ui.tabConfigServer;
        return ui.edCaCertificate;
    case Rule::IcingaWebUrl:
        *tab = ui.tabConfigServer;
        return ui.edIcingaWebUrl;
    default:
        // *tab is written only together with a field, so a caller must test the returned pointer
        // before using the tab.
        return nullptr;
    }
}

void IcingaServerPage::browseCaCertificate()
{
    const QString current = ui.edCaCertificate->text().trimmed();
    const QString start = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(
        ui.edCaCertificate->window(), tr("Vigitray: CA certificate file"), start,
        tr("Certificates (*.crt *.pem *.cer);;All files (*)"));
    // A cancelled dialog returns an empty string: the old path stays and modified is not emitted.
    if (chosen.isEmpty())
        return;
    ui.edCaCertificate->setText(chosen);
    emit modified();
}
