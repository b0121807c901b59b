// The Nagios-only settings of a profile, on the form's own widgets: the CGI
// directory, the hosts and services requests, where problems are read from,
// and the expressions that read the status pages.
#pragma once

#include "ServerKindPage.h"

namespace Ui {
class VigitrayClass;
}

class NagiosServerPage : public ServerKindPage
{
    Q_OBJECT

public:
    NagiosServerPage(Ui::VigitrayClass &form, QObject *parent);

    bool serves(const ServerConfig &record) const override;
    void setShown(bool shown) override;
    void show(const ServerConfig &record) override;
    void read(ServerConfig &record) const override;
    void showDefaults(bool newProfile) override;
    void collect(ProfileChecks::FormFields &fields) const override;
    QWidget *fieldFor(ProfileChecks::Rule rule, QWidget **tab) const override;

private:
    void dataSourceChanged(int index);

    Ui::VigitrayClass &ui;
    bool onScreen = true;
};
