/*
 * Moves the Nagios settings of a profile between a ServerConfig and the widgets of a form shared
 * with other server kinds. show() and showDefaults() fill the widgets, read() writes them back
 * into a record, and collect() and fieldFor() serve the profile checks: the first hands over the
 * values, the second finds the widget behind a broken rule. The data source decides which other
 * widgets can be used, so each path that sets it also runs dataSourceChanged().
 */
#include "NagiosServerPage.h"

#include "ui_Vigitray.h"

NagiosServerPage::NagiosServerPage(Ui::VigitrayClass &form, QObject *parent)
    : ServerKindPage(parent)
    , ui(form)
{
    // currentIndexChanged also fires when code sets the index, which is right for enabling
    // widgets. activated comes from the user's choice alone, so loading a profile does not mark it
    // as modified through this box.
    connect(ui.cboxDataSource, &QComboBox::currentIndexChanged, this, &NagiosServerPage::dataSourceChanged);
    connect(ui.cboxDataSource, &QComboBox::activated, this, &ServerKindPage::modified);
}

bool NagiosServerPage::serves(const ServerConfig &record) const
{
    return record.ServerType == ServerConfig::NagiosServer;
}

void NagiosServerPage::setShown(bool shown)
{
    // onScreen starts as true, matching a form whose widgets are visible at first, so an initial
    // setShown(true) changes nothing.
    if (shown == onScreen)
        return;
    onScreen = shown;
    // These widgets belong to the form and not to this object, so they are shown and hidden one by
    // one.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             ui.line_2, ui.cbExecDir, ui.edExecDir, ui.cbHostsRequest, ui.edHostsRequest, ui.cbServicesRequest,
             ui.edServicesRequest, ui.lbDataSource, ui.cboxDataSource, ui.rbExpertRegExpConfig,
             ui.frameExpertRegExpConf})
        widget->setVisible(shown);
    // Another kind may have offered what this one's data source does not.
    if (shown)
        dataSourceChanged(ui.cboxDataSource->currentIndex());
}

void NagiosServerPage::show(const ServerConfig &c)
{
    ui.cbExecDir->setChecked(c.UseUserDefExecDir);
    ui.edExecDir->setText(c.UserDefNagiosExecDir);
    ui.cbHostsRequest->setChecked(c.UseUserDefHostsRequest);
    ui.edHostsRequest->setText(c.UserDefHostsRequest);
    ui.cbServicesRequest->setChecked(c.UseUserDefSrvcsRequest);
    ui.edServicesRequest->setText(c.UserDefServicesRequest);
    ui.cboxDataSource->setCurrentIndex(c.DataSource);
    // The combo box sends no signal when the index stays the same, for example when two profiles
    // with the same source are shown in turn. The direct call brings the dependent widgets up to
    // date in that case too.
    dataSourceChanged(c.DataSource);
    ui.cbHostsRegExp->setChecked(c.UseUserDefHostsRegExp);
    ui.edHostsRegExp->setText(c.UserDefHostsRegExp);
    ui.edHostStatRxPos->setText(QString::number(c.HostStatRxPos));
    ui.edHostLinkRxPos->setText(QString::number(c.HostLinkRxPos));
    ui.edHostNameRxPos->setText(QString::number(c.HostNameRxPos));
    ui.cbSrvcsRegExp->setChecked(c.UseUserDefSrvcsRegExp);
    ui.edSrvcsRegExp->setText(c.UserDefSrvcsRegExp);
    ui.edSrvStatRxPos->setText(QString::number(c.SrvStatRxPos));
    ui.edSrvLinkRxPos->setText(QString::number(c.SrvLinkRxPos));
    ui.edSrvNameRxPos->setText(QString::number(c.SrvNameRxPos));
}

void NagiosServerPage::read(ServerConfig &c) const
{
    // The texts are stored even when their check box is off, so what the user typed survives
    // switching a setting off and on.
    c.UseUserDefExecDir = ui.cbExecDir->isChecked();
    c.UserDefNagiosExecDir = ui.edExecDir->text();
    c.UseUserDefHostsRequest = ui.cbHostsRequest->isChecked();
    c.UserDefHostsRequest = ui.edHostsRequest->text();
    c.UseUserDefSrvcsRequest = ui.cbServicesRequest->isChecked();
    c.UserDefServicesRequest = ui.edServicesRequest->text();
    // An empty selection has the index -1 and becomes 0; the bound keeps the cast within 0 to 2.
    // The order of the box's entries must therefore match the values of DataSourceKind.
    c.DataSource = ServerConfig::DataSourceKind(qBound(0, ui.cboxDataSource->currentIndex(), 2));
    c.UseUserDefHostsRegExp = ui.cbHostsRegExp->isChecked();
    c.UserDefHostsRegExp = ui.edHostsRegExp->text();
    // toInt() gives 0 for an empty or non-numeric text, so a mistyped position is stored as 0 and
    // no error is raised here.
    c.HostStatRxPos = ui.edHostStatRxPos->text().toInt();
    c.HostLinkRxPos = ui.edHostLinkRxPos->text().toInt();
    c.HostNameRxPos = ui.edHostNameRxPos->text().toInt();
    c.UseUserDefSrvcsRegExp = ui.cbSrvcsRegExp->isChecked();
    c.UserDefSrvcsRegExp = ui.edSrvcsRegExp->text();
    c.SrvStatRxPos = ui.edSrvStatRxPos->text().toInt();
    c.SrvLinkRxPos = ui.edSrvLinkRxPos->text().toInt();
    c.SrvNameRxPos = ui.edSrvNameRxPos->text().toInt();
}

void NagiosServerPage::showDefaults(bool newProfile)
{
    // A default-constructed record supplies the data source for a profile that is not new.
    const ServerConfig d;
    ui.cbExecDir->setChecked(false);
    ui.edExecDir->setText(QString::fromLatin1(defaultExecDir));
    ui.cbHostsRequest->setChecked(false);
    ui.edHostsRequest->setText(QString::fromLatin1(defaultHostsRequest));
    ui.cbServicesRequest->setChecked(false);
    ui.edServicesRequest->setText(QString::fromLatin1(defaultServicesRequest));
    // A stored profile without a source reads the pages as it always did;
    // one made here tries the JSON status first.
    const ServerConfig::DataSourceKind source = newProfile ? ServerConfig::AutoSource : d.DataSource;
    ui.cboxDataSource->setCurrentIndex(source);
    // Called directly for the same reason as in show(): setting an unchanged index sends no
    // signal.
    dataSourceChanged(source);
    ui.cbHostsRegExp->setChecked(false);
    ui.edHostsRegExp->setText(QString::fromLatin1(defaultHostsRegExp));
    // The three positions belong to the default expression above them: state, link and name are
    // expected in groups 1, 2 and 3. Whoever changes the order of the groups there must change
    // these numbers as well.
    ui.edHostStatRxPos->setText(QStringLiteral("1"));
    ui.edHostLinkRxPos->setText(QStringLiteral("2"));
    ui.edHostNameRxPos->setText(QStringLiteral("3"));
    ui.cbSrvcsRegExp->setChecked(false);
    ui.edSrvcsRegExp->setText(QString::fromLatin1(defaultSrvcsRegExp));
    ui.edSrvStatRxPos->setText(QStringLiteral("1"));
    ui.edSrvLinkRxPos->setText(QStringLiteral("2"));
    ui.edSrvNameRxPos->setText(QStringLiteral("3"));
}

// Takes the raw form values without building a ServerConfig, so the checks see what is on screen.
// Each text goes along with its check box, which tells whether the user's own value is in use.
void NagiosServerPage::collect(ProfileChecks::FormFields &form) const
{
    form.useHostsRequest = ui.cbHostsRequest->isChecked();
    form.hostsRequest = ui.edHostsRequest->text();
    form.useSrvcsRequest = ui.cbServicesRequest->isChecked();
    form.servicesRequest = ui.edServicesRequest->text();
    form.useHostsRegExp = ui.cbHostsRegExp->isChecked();
    form.hostsRegExp = ui.edHostsRegExp->text();
    form.useSrvcsRegExp = ui.cbSrvcsRegExp->isChecked();
    form.srvcsRegExp = ui.edSrvcsRegExp->text();
}

QWidget *NagiosServerPage::fieldFor(ProfileChecks::Rule rule, QWidget **tab) const
{
    using ProfileChecks::Rule;
    // The tab is returned as well because a field on a hidden tab cannot be seen or focused until
    // that tab is opened.
    switch (rule) {
    case Rule::HostsRequest:
        *tab = ui.tabConfigServer;
        return ui.edHostsRequest;
    case Rule::ServicesRequest:
        *tab = ui.tabConfigServer;
        return ui.edServicesRequest;
    case Rule::HostsRegExp:
        *tab = ui.tabConfigRegExp;
        return ui.edHostsRegExp;
    case Rule::SrvcsRegExp:
        *tab = ui.tabConfigRegExp;
        return ui.edSrvcsRegExp;
    // For a rule of another page *tab keeps its old value, so the caller has to look at the
    // returned pointer first.
    default:
        return nullptr;
    }
}

void NagiosServerPage::dataSourceChanged(int index)
{
    // The JSON status needs no expressions; only the pages tell no soft state.
    const bool json = index == ServerConfig::JsonSource;
    ui.rbExpertRegExpConfig->setEnabled(!json);
    // Two conditions meet here: the source must use expressions, and the expert option must be
    // chosen. Switching from JSON back to the pages thus enables the frame only if the option was
    // still checked.
    ui.frameExpertRegExpConf->setEnabled(!json && ui.rbExpertRegExpConfig->isChecked());
    // Hard and soft states can be told apart with the JSON source and the automatic one, so the
    // box is disabled for the pages alone.
    ui.cbHardStatesOnly->setEnabled(index != ServerConfig::PagesSource);
}
