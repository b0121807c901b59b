/*
 * Creates the pages in a fixed order, each handed the same parent.
 */
#include "ServerKindPages.h"

#include "IcingaServerPage.h"
#include "NagiosServerPage.h"

std::vector<ServerKindPage *> ServerKindPages::create(Ui::VigitrayClass &form, QObject *parent)
{
    return {new NagiosServerPage(form, parent), new IcingaServerPage(form, parent)};
}
