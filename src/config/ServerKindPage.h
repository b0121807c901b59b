// The settings only one kind of server has, on the configuration form. The
// window asks the page of the current profile's kind to show a profile, to
// read it back and to take part in the checks before a save; a new kind of
// server is a new page in its kind's folder, registered in ServerKindPages.
#pragma once

#include "ProfileChecks.h"
#include "ServerConfig.h"

#include <QObject>

class QWidget;

class ServerKindPage : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether a profile is of this page's kind.
    virtual bool serves(const ServerConfig &record) const = 0;
    // Only the page of the profile shown is on screen.
    virtual void setShown(bool shown) = 0;

    virtual void show(const ServerConfig &record) = 0;
    virtual void read(ServerConfig &record) const = 0;
    // The settings a profile starts with; a profile made in the window may
    // start otherwise than a stored one reset to its defaults.
    virtual void showDefaults(bool newProfile) = 0;

    // Validation: the page's fields for the form check, and for a rule the
    // page owns, the field to focus and the tab it is on (null if not its own).
    virtual void collect(ProfileChecks::FormFields &fields) const = 0;
    virtual QWidget *fieldFor(ProfileChecks::Rule rule, QWidget **tab) const = 0;

signals:
    // A change the form's own tracking of buttons, edits and spin boxes misses.
    void modified();
};
