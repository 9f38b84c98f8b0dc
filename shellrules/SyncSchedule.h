#pragma once
// When the window runs a sync round, and what it tells the user of one: plain
// rules on a clock handed in, so that tests run them on a fake one.
//
// Rounds run once the window is shown, a while after the last change of entries
// (afterChange), every `every`, and when the user asks; one at a time, and a
// request while one runs makes one more run after it. A passing failure
// (offline, timeouts, 5xx, another round on the folder) is tried again after
// firstRetry, doubling up to longestRetry (longer when the server asked for
// it), and told nobody, unless no round has succeeded for `withoutSuccess`.
// What the user must act on (a refused password, a changed certificate, a
// calendar gone, the mass-deletion guard) is told once, and not again until a
// round succeeds or the account changes. A refused password stops the rounds
// that were not asked for (a server locks out a name that keeps failing).
// Without a password, the window asks for one, once per run.

#include "shellrules/SyncWire.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>
#include <set>

struct SyncDelays {
    std::chrono::milliseconds afterChange{std::chrono::seconds(30)};
    std::chrono::milliseconds every{std::chrono::minutes(15)};
    std::chrono::milliseconds firstRetry{std::chrono::minutes(1)};
    std::chrono::milliseconds longestRetry{std::chrono::minutes(15)};
    std::chrono::seconds withoutSuccess{std::chrono::hours(24)};
};

enum class SyncRequest {
    Shown,   // the window is on screen
    Changed, // entries were written
    User,    // 「今すぐ同期」, or a command handed over
    Account, // the account was set up anew
};

// What the window does once a round has ended.
struct SyncDecision {
    bool tell = false;      // show `text` in a message box
    QString text;
    bool askPassword = false;    // ask the user for the password for this run
    bool forgetPassword = false; // the password kept for this run was refused
};

// How the round that ended ran, as the window saw it.
struct SyncRoundCircumstances {
    // Its summary goes to the user anyway (a round the user asked for), so
    // nothing is told twice.
    bool summaryShown = false;
    // It ran with a password given for it alone (a command's): its refusal
    // says nothing of the window's password, so it stops no round, forgets
    // nothing and leaves the window's refusal to be told.
    bool ownPassword = false;
    // The program directory has an account now. One that went while the round
    // ran (forgotten in the settings dialog or from a shell) leaves nothing to
    // tell or ask: the rounds stop as after SyncSchedule::accountForgotten().
    bool accountPresent = true;
};

class SyncSchedule {
public:
    // Milliseconds of a steady clock; and seconds since 1970 UTC of the wall clock.
    using Ms = qint64;
    using WallSeconds = qint64;

    explicit SyncSchedule(SyncDelays delays = {}) : m_delays(delays) {}

    void request(SyncRequest why, Ms now);
    // When a round is due next (maybe now or past); nullopt while one runs
    // or none is due.
    std::optional<Ms> due() const;
    // Takes the round due at `now` as started: true when one is due.
    bool startIfDue(Ms now);
    bool running() const { return m_running; }
    // Whether the running round was asked for by the user (its summary is shown).
    bool runningForUser() const { return m_runningForUser; }

    // The round ended with `end`, as `how` says it ran.
    SyncDecision roundEnded(const SyncRoundEnd& end, Ms now, WallSeconds wallNow, SyncRoundCircumstances how);

    // The user gave the password asked for (a round is due now), or declined
    // (rounds wait until the user asks for one).
    void passwordGiven(Ms now);
    void passwordDeclined();

    // The account was set up anew: everything told is forgotten, the back-off
    // and the stop are lifted, and a round is due now.
    void accountChanged(Ms now);
    // The account was forgotten: nothing is due until the user asks or an
    // account is set up again.
    void accountForgotten();

    // The last successful round known, seconds since 1970 UTC; 0 for none.
    WallSeconds lastSuccess() const { return m_lastSuccess; }

private:
    SyncDelays m_delays;
    std::optional<Ms> m_due;       // a round asked for now, or the next periodic one
    std::optional<Ms> m_changeDue; // the round after the last change
    Ms m_holdUntil = 0;            // back-off: rounds not asked for wait until then
    int m_failures = 0;            // passing failures in a row
    bool m_running = false;
    bool m_runningForUser = false;
    bool m_userWaiting = false;
    bool m_stopped = false;        // after a refused password, or a password declined
    bool m_passwordAsked = false;
    WallSeconds m_lastSuccess = 0;
    WallSeconds m_failingSince = 0; // the first failure since a success, in this run
    std::set<int> m_told;           // kinds told, until a success or a new account
};

// The tray tip's sync line: "同期中 DONE/TOTAL" while a round uploads, else
// "最終同期 M/d H:mm" (local time) of `lastSuccess`, or "最終同期 なし".
QString syncTrayTip(SyncSchedule::WallSeconds lastSuccess, std::optional<std::pair<int, int>> progress);
