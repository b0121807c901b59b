/*
 * Sorts one poll's changes into five counters and turns these into the words of a single
 * announcement. The constructor does all the counting, text() and title() only read the result,
 * and isBurst() needs no instance. Each change lands in exactly one counter, so total() equals the
 * length of the list.
 */
#include "AnnouncementBurst.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// English has a form for one and one for more; the catalogue gives every
// language its own forms of both, so n == 1 picks the first.
struct CountedPhrase
{
    const char *one;
    const char *many;
};

const CountedPhrase hostsDownPhrase{QT_TRANSLATE_N_NOOP("AnnouncementBurst", "%Ln host down"),
                                    QT_TRANSLATE_N_NOOP("AnnouncementBurst", "%Ln hosts down")};
const CountedPhrase serviceProblemsPhrase{QT_TRANSLATE_N_NOOP("AnnouncementBurst", "%Ln service problem"),
                                          QT_TRANSLATE_N_NOOP("AnnouncementBurst", "%Ln service problems")};
const CountedPhrase hostsUpPhrase{QT_TRANSLATE_N_NOOP("AnnouncementBurst", "%Ln host up"),
                                  QT_TRANSLATE_N_NOOP("AnnouncementBurst", "%Ln hosts up")};
const CountedPhrase servicesRecoveredPhrase{QT_TRANSLATE_N_NOOP("AnnouncementBurst", "%Ln service recovered"),
                                            QT_TRANSLATE_N_NOOP("AnnouncementBurst", "%Ln services recovered")};
const CountedPhrase worsePhrase{QT_TRANSLATE_N_NOOP("AnnouncementBurst", "%Ln got worse"),
                                QT_TRANSLATE_N_NOOP("AnnouncementBurst", "%Ln got worse")};
const CountedPhrase changesPhrase{QT_TRANSLATE_N_NOOP("AnnouncementBurst", "%Ln change of status"),
                                  QT_TRANSLATE_N_NOOP("AnnouncementBurst", "%Ln changes of status")};

// Without a translation the source string itself is used, with %Ln replaced by n, so the English
// form is picked here: 1 gives "1 host down", 2 gives "2 hosts down".
QString counted(const CountedPhrase &phrase, int n)
{
    return QCoreApplication::translate("AnnouncementBurst", n == 1 ? phrase.one : phrase.many, nullptr, n);
}

} // namespace

bool AnnouncementBurst::isBurst(qsizetype announcements, int groupAbove)
{
    // With groupAbove 5, five announcements stay separate and six are grouped.
    return groupAbove > 0 && announcements > groupAbove;
}

AnnouncementBurst::AnnouncementBurst(const QList<NagiosObjectInfo> &announcements)
{
    for (const NagiosObjectInfo &info : announcements) {
        // Comes first and skips the rest, so that a known problem that got worse is not counted as
        // a new one too.
        if (info.isWorsening()) {
            ++m_worse;
            continue;
        }
        // Any state other than 1 counts as a problem, any type other than 1 as a host.
        const bool recovery = info.objectState == 1;
        if (info.objectType == 1)
            ++(recovery ? m_servicesRecovered : m_serviceProblems);
        else
            ++(recovery ? m_hostsUp : m_hostsDown);
    }
}

QString AnnouncementBurst::text() const
{
    QStringList parts;
    // The order of the rows is the order of the words; with no changes at all the text is empty.
    const struct {
        int count;
        const CountedPhrase &phrase;
    } counts[] = {{m_hostsDown, hostsDownPhrase},
                  {m_serviceProblems, serviceProblemsPhrase},
                  {m_worse, worsePhrase},
                  {m_hostsUp, hostsUpPhrase},
                  {m_servicesRecovered, servicesRecoveredPhrase}};
    for (const auto &count : counts)
        if (count.count > 0)
            parts << counted(count.phrase, count.count);
    return parts.join(QLatin1String(", "));
}

QString AnnouncementBurst::title() const
{
    return counted(changesPhrase, total());
}
