/*
 * Turns what is typed in the sync dialog into a refusal or a command line, and a discovery's
 * answer into what is shown. The functions keep no state and are independent of each other, so the
 * caller has to check the form before it builds arguments. The duplicate check and the caption
 * share one notion of a calendar's name, so a new name is compared with what the list displays.
 */
#include "shellrules/SyncSetupRules.h"

#include "records/Messages.h"

#include "shellrules/SyncAddress.h"

namespace {

QString lastSegment(const QString& path)
{
    QString trimmed = path;
    // With the slashes left on, the last section would be empty: "/u/work/" gives "work" only once
    // trimmed. A path of slashes alone still gives an empty string.
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.section(QLatin1Char('/'), -1);
}

QString shownName(const SyncAnswerCalendar& calendar)
{
    // A name of blanks alone counts as none, since its row in the list would look empty.
    return calendar.name.trimmed().isEmpty() ? lastSegment(calendar.path) : calendar.name;
}

// "AB:CD:…" of 32 pairs as two lines of 16, so that it fits and reads in halves.
QString fingerprintLines(const QString& fingerprint)
{
    constexpr int kPairsPerLine = 16;
    const QStringList pairs = fingerprint.split(QLatin1Char(':'));
    if (pairs.size() <= kPairsPerLine)
        return fingerprint;
    // The colon between the halves stays at the end of the first line, so taking out the line
    // break gives the fingerprint back.
    return pairs.mid(0, kPairsPerLine).join(QLatin1Char(':')) + QStringLiteral(":\n") +
           pairs.mid(kPairsPerLine).join(QLatin1Char(':'));
}

} // namespace

QString syncFormProblem(const QString& address, const QString& user, const QString& password)
{
    if (address.trimmed().isEmpty())
        return msg::kSyncNoAddress;
    if (!safeAddress(syncServerAddress(address)))
        return msg::kSyncUnsafeAddress;
    if (user.trimmed().isEmpty())
        return msg::kSyncNoUser;
    // Not trimmed, unlike the fields above: blanks may belong to a password.
    if (password.isEmpty())
        return msg::kSyncNoPassword;
    if (password.contains(QLatin1Char('\n')) || password.contains(QLatin1Char('\r')))
        return msg::kSyncPasswordLineBreak;
    return {};
}

QString newCalendarProblem(const QString& name, const std::vector<SyncAnswerCalendar>& existing)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return msg::kSyncNoCalendarName;
    // Both names of a calendar are taken: one shown as "Work" at "/u/abc/" refuses "Work" and
    // "abc" alike. Case counts.
    for (const SyncAnswerCalendar& calendar : existing)
        if (shownName(calendar) == wanted || lastSegment(calendar.path) == wanted)
            return msg::kSyncCalendarExists.arg(wanted);
    return {};
}

QString calendarCaption(const SyncAnswerCalendar& calendar)
{
    // Both values go in with one call, so a "%1" inside a calendar's name is not filled in again.
    return msg::kSyncCalendarCaption.arg(shownName(calendar), calendar.path);
}

QStringList syncDiscoverArguments(const QString& programDir, const QString& address, const QString& user,
                                  const QString& fingerprint)
{
    QStringList arguments{programDir, QStringLiteral("--sync-discover"), address.trimmed(), QStringLiteral("--user"), user};
    if (!fingerprint.isEmpty())
        arguments << QStringLiteral("--trust-certificate") << fingerprint;
    return arguments << QStringLiteral("--password-stdin");
}

QStringList syncSetupArguments(const QString& programDir, const QString& address, const QString& user,
                               const QString& calendar, const QString& fingerprint)
{
    QStringList arguments{programDir,         QStringLiteral("--answer-lines"), QStringLiteral("--sync-setup"),
                          address.trimmed(),  QStringLiteral("--user"),         user,
                          QStringLiteral("--calendar"), calendar};
    if (!fingerprint.isEmpty())
        arguments << QStringLiteral("--trust-certificate") << fingerprint;
    return arguments << QStringLiteral("--password-stdin");
}

QStringList syncForgetArguments(const QString& programDir)
{
    return {programDir, QStringLiteral("--sync-forget")};
}

DiscoveryView discoveryView(const SyncAnswer& answer)
{
    DiscoveryView view;
    switch (answer.kind) {
    case SyncAnswerKind::Done:
        // Set for an empty list too, so that a first calendar can still be made.
        view.offerCalendars = true;
        view.calendars = answer.calendars;
        view.status = answer.calendars.empty()
                          ? msg::kSyncNoCalendars
                          : msg::kSyncCalendarsFound
                                .arg(answer.calendars.size());
        break;
    case SyncAnswerKind::Certificate:
        view.askCertificate = true;
        view.status = msg::kSyncCertificateUntrusted;
        view.certificateText =
            msg::kSyncCertificateCheck
                .arg(fingerprintLines(answer.fingerprint));
        break;
    case SyncAnswerKind::Login:
        view.status = msg::kSyncLoginRefused;
        break;
    case SyncAnswerKind::Unreachable:
        view.status = msg::kSyncUnreachable.arg(answer.text);
        break;
    case SyncAnswerKind::Failed:
        view.status = answer.text.isEmpty() ? msg::kSyncNoServer : answer.text;
        break;
    }
    return view;
}
