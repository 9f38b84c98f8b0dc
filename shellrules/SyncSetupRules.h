#pragma once
// The rules of the window's sync dialog (app/SyncSetupDialog.h), apart from
// its widgets: what it refuses before asking the server, the sync program's
// command lines it runs, and what it shows of the program's answers.

#include "shellrules/SyncAnswer.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the dialog changed, for the window's sync rounds.
struct SyncAccountChange {
    enum class Kind { SetUp, Forgotten };
    Kind kind = Kind::SetUp;
    // Set up where no keyring keeps the password: the window keeps it in
    // memory for this run. nullopt when the keyring has it, or when forgotten.
    std::optional<QString> passwordForThisRun;
};

// Why the address, user name and password typed cannot be used; empty when
// they can. The address must be https (a bare host name is taken as one), or
// http to this machine's loopback addresses; the password goes to the sync
// program as one line of its standard input, so it holds no line break.
QString syncFormProblem(const QString& address, const QString& user, const QString& password);

// Why a calendar cannot be made under `name`; empty when it can. `existing`
// are the calendars found: one of those is picked, not made again.
QString newCalendarProblem(const QString& name, const std::vector<SyncAnswerCalendar>& existing);

// The calendar as the list shows it: its display name (or the last segment of
// its path when it has none), then its path.
QString calendarCaption(const SyncAnswerCalendar& calendar);

// The sync program's arguments (its program directory first; the password
// always goes on standard input, never here). `fingerprint` is empty unless
// the user chose to trust that certificate.
QStringList syncDiscoverArguments(const QString& programDir, const QString& address, const QString& user,
                                  const QString& fingerprint);
QStringList syncSetupArguments(const QString& programDir, const QString& address, const QString& user,
                               const QString& calendar, const QString& fingerprint);
QStringList syncForgetArguments(const QString& programDir);

// What the dialog shows of a discovery's answer: the line under the buttons,
// the calendars to pick from, and whether to ask about the certificate.
struct DiscoveryView {
    QString status;
    std::vector<SyncAnswerCalendar> calendars;
    bool offerCalendars = false; // found: the calendars and 「新しいカレンダーを作る」 are offered
    bool askCertificate = false; // the fingerprint is shown with 「この証明書を信頼する」 / 「中止」
    QString certificateText;
};
DiscoveryView discoveryView(const SyncAnswer& answer);
