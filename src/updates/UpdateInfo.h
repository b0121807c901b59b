// The version file the maker's web server publishes: four dot-separated
// numbers, white space, then the download link.
#pragma once

#include <QByteArray>
#include <QString>

struct UpdateInfo
{
    // False when the body does not have the form above or its link is no
    // http or https address; the other fields are then empty.
    bool ok = false;
    // The four numbers as written (leading zeros kept), joined by ".".
    QString versionString;
    // first << 24 | second << 16 | third << 8 | fourth, in 32-bit unsigned
    // arithmetic: a part above 255 spills into its neighbour.
    quint32 versionNumber = 0;
    // The link with the white space around it removed.
    QString downloadLink;

    static UpdateInfo parse(const QByteArray &body);

    // The link is shown to the user as a clickable link, so only plain web
    // addresses are accepted: no javascript:, file: or data: links.
    static bool isWebLink(const QString &link);
};
