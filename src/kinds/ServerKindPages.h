// The settings page of each kind of server, registered beside the kinds'
// other parts (ServerKinds) but apart from them, since pages are widgets.
#pragma once

#include <QObject>

#include <vector>

class ServerKindPage;

namespace Ui {
class VigitrayClass;
}

class ServerKindPages
{
public:
    // A page per kind, all on the form's widgets; the first is the one shown
    // for a profile whose kind no page serves.
    static std::vector<ServerKindPage *> create(Ui::VigitrayClass &form, QObject *parent);
};
