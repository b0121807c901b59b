// The words a browser would show for a fragment of a Nagios CGI's page: how
// its error lines are quoted to the user, as plain text.
#pragma once

#include <QString>
#include <QStringView>

namespace CgiText {

// Tags dropped, the usual character references read, blanks run together;
// cut after 300 characters (the CGIs' own lines are short).
QString plainText(QStringView html);

} // namespace CgiText
