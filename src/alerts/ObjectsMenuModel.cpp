/*
 * Builds the flat list of menu entries from the sessions' problems. build() passes over the
 * profiles in their given order and lets appendSection() add a heading and then either the sorted
 * objects or one greyed line that says why there are none. The texts are put together here, while
 * the state, the record and the profile's name travel along in each object's entry for the menu to
 * use.
 */
#include "ObjectsMenuModel.h"

#include "AlertTexts.h"
#include "ProblemSource.h"
#include "ServerKinds.h"

#include <QCoreApplication>
#include <algorithm>

namespace ObjectsMenuModel {

namespace {

// These texts belong to the main object's translations (lupdate reads the
// context from the macro too).
struct VigitrayTexts
{
    Q_DECLARE_TR_FUNCTIONS(Vigitray)
};

// The empty datum would open the configuration, but a disabled entry cannot be chosen.
Entry disabledEntry(const QString &text)
{
    return Entry{text, QString(), false, false};
}

// Ascending by the lower-cased name, character code by character code.
QList<NagiosObjectInfo> sortedByName(QList<NagiosObjectInfo> objects)
{
    // The sort is stable, so names that differ only in case, such as "DB1" and "db1", keep the
    // order in which they were delivered.
    std::stable_sort(objects.begin(), objects.end(), [](const NagiosObjectInfo &a, const NagiosObjectInfo &b) {
        return a.shownName().toLower() < b.shownName().toLower();
    });
    return objects;
}

// Entries stay short: the output is cut, the tool tip holds it whole.
const int outputChars = 48;

// Gives the part after the name: a dash and the shortened output, then the time in brackets.
// Either is left out when empty, so an object with neither shows its name alone.
QString detailsText(const NagiosObjectInfo &object)
{
    QString text;
    const QString output = AlertTexts::outputLine(object.pluginOutput);
    if (!output.isEmpty())
        text += QStringLiteral(" \u2014 ") + AlertTexts::elided(output, outputChars);
    const QString since = AlertTexts::sinceText(object);
    if (!since.isEmpty())
        text += QLatin1String(" (") + since + QLatin1Char(')');
    return text;
}

// Unlike the entry's text, this takes the plugin output uncut and with its own line breaks, and
// puts the time on a last line.
QString detailsToolTip(const NagiosObjectInfo &object)
{
    QStringList lines;
    if (!object.pluginOutput.isEmpty())
        lines.append(object.pluginOutput);
    const QString since = AlertTexts::sinceText(object);
    if (!since.isEmpty())
        lines.append(since);
    return AlertTexts::plainToolTip(lines.join(QLatin1Char('\n')));
}

void appendSection(QList<Entry> &entries, const ProfileProblems &profile, bool hosts)
{
    const ServerConfig &config = profile.config;
    entries.append(Entry::makeSeparator());
    const QString title = hosts ? VigitrayTexts::tr("Down hosts: ") : VigitrayTexts::tr("Problem services: ");
    // A profile without a web page of its problems (Icinga 2 without Icinga
    // Web) shows its heading greyed: an empty datum would open the settings.
    const QString page = ProblemSource::problemsPage(config, hosts ? ProblemSource::Hosts : ProblemSource::Services);
    QString heading = title + config.ProfileName;
    // A failed profile without a valid time keeps the plain heading. With one, a profile named
    // Office reads "Down hosts: Office — no answer since 14:05".
    if (profile.failed && profile.noAnswerSince.isValid())
        heading += VigitrayTexts::tr(" — no answer since %1")
                       .arg(profile.noAnswerSince.toString(QStringLiteral("hh:mm")));
    entries.append(Entry{heading, page, !page.isEmpty(), false});
    entries.append(Entry::makeSeparator());

    const QList<NagiosObjectInfo> objects = sortedByName(hosts ? profile.hosts : profile.services);
    // The order of these tests matters: switched-off monitoring wins over a failure, and a failure
    // with nothing known is tested before the empty list, so that silence from a server is not
    // shown as the absence of problems.
    if (!(hosts ? config.EnableHostsMonitoring : config.EnableSrvcsMonitoring))
        entries.append(disabledEntry(VigitrayTexts::tr("      < monitoring disabled >")));
    else if (profile.failed && objects.isEmpty())
        entries.append(disabledEntry(VigitrayTexts::tr("   < monitoring is impossible >")));
    else if (objects.isEmpty())
        entries.append(disabledEntry(VigitrayTexts::tr("      < empty >")));
    else {
        // Nothing of a server that does not answer can be opened or acted on:
        // its entries are shown, greyed.
        if (profile.failed)
            entries.append(disabledEntry(AlertTexts::lastKnownHeading(profile.noAnswerSince)));
        for (const NagiosObjectInfo &object : objects) {
            QString text = object.shownName();
            if (object.isHandled())
                text += QLatin1String(" (") + AlertTexts::handledMarkText(object.objectHandled) + QLatin1Char(')');
            // The profile's name together with the record is what makes isObject() true and so
            // gives the entry its submenu. The last field holds the reason against a recheck and
            // comes from the profile's configuration, so it is the same for the whole section.
            entries.append(Entry{text + detailsText(object), object.objectLink, !profile.failed, false,
                                 stateKindOf(object), detailsToolTip(object), config.ProfileName, object,
                                 ServerKinds::noRecheckText(config)});
        }
    }
}

} // namespace

// Looks for the state's word anywhere in the status, whatever its case, so "Host down (hard)"
// gives HostDown. The first match wins: a status with both "DOWN" and "UNREACHABLE" counts as
// unreachable, and one with both "WARNING" and "UNKNOWN" as a warning.
StateKind stateKindOf(const NagiosObjectInfo &info)
{
    const QString status = info.objectStatus.toUpper();
    if (status.contains(QLatin1String("UNREACHABLE")))
        return StateKind::HostUnreachable;
    if (status.contains(QLatin1String("DOWN")))
        return StateKind::HostDown;
    if (status.contains(QLatin1String("CRITICAL")))
        return StateKind::Critical;
    if (status.contains(QLatin1String("WARNING")))
        return StateKind::Warning;
    if (status.contains(QLatin1String("UNKNOWN")))
        return StateKind::Unknown;
    return StateKind::None;
}

Entry Entry::makeSeparator()
{
    return Entry{QString(), QString(), true, true};
}

bool Entry::operator==(const Entry &other) const
{
    // The profile's name, the record and the recheck text are not compared, so entries that differ
    // only in these count as equal.
    return text == other.text && datum == other.datum && enabled == other.enabled
        && separator == other.separator && state == other.state && toolTip == other.toolTip;
}

// Hosts come before services within each profile, not across all of them. A kind other than 0, 1
// or 2 adds no section and ends with the configuration entry.
QList<Entry> build(const QList<ProfileProblems> &profiles, int kind)
{
    QList<Entry> entries;
    for (const ProfileProblems &profile : profiles) {
        if (!profile.config.ProfileEnabled)
            continue;
        if (kind == 0 || kind == 1)
            appendSection(entries, profile, true);
        if (kind == 0 || kind == 2)
            appendSection(entries, profile, false);
    }
    // Each section adds at least its heading, so the list is empty only when no section was made;
    // enabled profiles without problems do not lead here.
    if (entries.isEmpty()) {
        // The entry is enabled with an empty datum, which is what makes a click on it open the
        // configuration.
        entries.append(Entry{VigitrayTexts::tr("No active profiles found. Click here to open configuration."),
                             QString(), true, false});
    }
    return entries;
}

} // namespace ObjectsMenuModel
