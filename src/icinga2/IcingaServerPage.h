// The Icinga 2-only settings of a profile, on the form's own widgets: the CA
// certificate the API's certificate must chain to and the address of Icinga
// Web 2. The API speaks HTTPS only, so the HTTPS box stays ticked; the API
// user and its password are the form's login fields.
#pragma once

#include "ServerKindPage.h"

namespace Ui {
class VigitrayClass;
}

class IcingaServerPage : public ServerKindPage
{
    Q_OBJECT

public:
    IcingaServerPage(Ui::VigitrayClass &form, QObject *parent);

    bool serves(const ServerConfig &record) const override;
    void setShown(bool shown) override;
    void show(const ServerConfig &record) override;
    void read(ServerConfig &record) const override;
    void showDefaults(bool newProfile) override;
    void collect(ProfileChecks::FormFields &fields) const override;
    QWidget *fieldFor(ProfileChecks::Rule rule, QWidget **tab) const override;

private:
    void browseCaCertificate();
    // HTTPS is the only way to the API; hard states are told by Icinga itself.
    void fixSharedFields();

    Ui::VigitrayClass &ui;
    bool onScreen = true;
};
