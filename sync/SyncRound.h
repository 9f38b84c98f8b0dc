#pragma once
// One sync round of a program directory with its calendar: the day files'
// stamps and the server's changes are read, planned (SyncPlan.h) and carried
// out in an order that a crash or a server going away at any point leaves
// right for the next round:
//   1. state changes that need no write (links found on both sides);
//   2. uploads (PUT If-None-Match: *), each committed as it succeeds;
//   3. server deletes (DELETE If-Match), each committed as it succeeds, the
//      server's copy kept kTrashDays days;
//   4. the day writes, together and atomically, each day only if it still is
//      what the plan read (a day changed meanwhile waits for the next round),
//      the state changes they carry held in the state before and made after,
//      so that a round cut off in between leaves them to the next one;
//   5. the days' stamps, and last the server's new sync token, only when
//      everything before succeeded, so that nothing is skipped next time.

#include "icalendar/DayStore.h"
#include "records/FileStore.h"
#include "sync/CalendarServer.h"
#include "sync/SyncPlan.h"
#include "sync/SyncStore.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

struct RoundSummary {
    enum class Result { Done, DoneWithNotes, NothingDone };
    Result result = Result::Done;
    ServerOutcome failure = ServerOutcome::Done; // why nothing or not everything was done
    int retryAfter = 0;    // seconds the server asked to wait, with a passing failure
    QString guard;         // the mass-deletion guard stopped the round, for this reason
    int uploaded = 0;      // entries sent to the server
    int deletedThere = 0;  // server events deleted
    SyncCounts counts;
    QStringList notes;
    bool changedNothing() const;
    // What the user reads, in Japanese.
    QString text() const;
    // 0 done, 1 done with notes, 2 nothing done.
    int exitCode() const;
};

// Where a round's day writes go when a running program holds the days (it
// shows one of them, and writes them itself): each day is written there only
// if it still holds `before`, compared where the user's changes are made, so
// that a change made meanwhile is never written over.
struct DaySwap {
    DayDate date;
    DayRecord before;
    DayRecord after;
};
struct DaySwapResult {
    enum class Kind { Written, Changed, Failed };
    Kind kind = Kind::Failed;
    QString path;   // when Failed
    QString reason; // when Failed
};
// One result per day, in order.
using DaySwapper = std::function<std::vector<DaySwapResult>(const std::vector<DaySwap>& days)>;

// How far the uploads of a round are: `done` of `total` sent. A first round
// of years of days takes minutes against a real server.
using UploadProgress = std::function<void(int done, int total)>;

// Runs one round. `days` reads and writes the day files (or the running
// program's); `today` bounds recurring events; `allowDeletions` lets the round
// past the mass-deletion guard; `progress`, when given, is told after each upload;
// `swapper`, when given, takes the day writes instead of `days` (which still
// reads them). A day is stamped as synced only when its file is still the one
// the round read, or the one it wrote: a day changed meanwhile is read again
// by the next round.
RoundSummary runRound(const QString& programDir, SyncStore& store, CalendarServer& server,
                      records::FileStore& files, const DayStore& days, QDate today, bool allowDeletions,
                      const UploadProgress& progress = {}, const DaySwapper& swapper = {});
