#pragma once
// What the sync program, running a round for the window ("zizidoza-sync
// PROGRAM_DIR --sync --report-to-parent"), and the window say to each other
// over the sync program's standard output and standard input. Each line ends
// in "\n"; numbers are decimal; a day is YYYYMMDD.
//
//   the sync program (its standard output):
//     "progress DONE TOTAL"            uploads of the round done, of TOTAL
//     "write N", then N times:
//       "day YYYYMMDD B A", then B bytes, the day as the round read it, and A
//       bytes, the day to write, each in the day file's encoding
//       (records/RecordFile.h)
//     "outcome KIND EXIT RETRY LAST N", then N bytes of UTF-8: the round's
//       summary; KIND as outcomeName(); EXIT the command's status (0, 1, 2);
//       RETRY the seconds the server asked to wait (0 when it did not);
//       LAST the last successful round, seconds since 1970 UTC (0: none yet)
//   the window (the sync program's standard input), after the password line
//   when --password-stdin is given: for each "write", one line per day, in order:
//     "written" | "changed" | "failed PATH REASON" (each percent-encoded)
//
// The window writes a day only if it still holds what the round read, and the
// sync program waits for the answers before it goes on: the window's edits and
// the round's writes take turns in the window's one thread.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// How a round ended, as the window tells the user of it.
enum class SyncOutcome {
    Done,        // everything synced
    Notes,       // synced, with notes (unplaced entries, a day changed meanwhile, ...)
    Passing,     // offline, timed out, 5xx: tried again later, told nobody
    NoPassword,  // no password in the keyring, and none given
    Login,       // the name or password was refused
    Certificate, // the server's certificate changed
    CalendarGone,// the calendar is no longer on the server
    Guard,       // the mass-deletion guard stopped the round
    Busy,        // another round ran on the folder
    Failed,      // anything else that did nothing (no account, the state unusable, ...)
};

QByteArray outcomeName(SyncOutcome outcome);
std::optional<SyncOutcome> outcomeFromName(const QByteArray& name);

struct SyncRoundEnd {
    SyncOutcome outcome = SyncOutcome::Failed;
    int exitCode = 2;
    int retryAfter = 0;       // seconds
    qint64 lastSuccess = 0;   // seconds since 1970 UTC; 0 when none yet
    QString summary;
};

struct SyncDayWrite {
    QDate date;
    QByteArray before; // the day as the round read it, encoded
    QByteArray after;  // the day to write, encoded
};

struct SyncDayAnswer {
    enum class Kind { Written, Changed, Failed };
    Kind kind = Kind::Failed;
    QString path;   // when Failed
    QString reason; // when Failed
};

// The sync program's side.
QByteArray progressLine(int done, int total);
QByteArray writeMessage(const std::vector<SyncDayWrite>& days);
QByteArray outcomeMessage(const SyncRoundEnd& end);
// One answer as a line, "\n" included; and read back from one, without it.
QByteArray answerLine(const SyncDayAnswer& answer);
std::optional<SyncDayAnswer> answerFromLine(const QByteArray& line);

// The window's side: the messages of the sync program's output, fed as they
// come, in pieces of any size.
class SyncReportReader {
public:
    struct Message {
        enum class Kind { Progress, Write, Outcome };
        Kind kind = Kind::Progress;
        int done = 0, total = 0;          // Progress
        std::vector<SyncDayWrite> writes; // Write
        SyncRoundEnd end;                 // Outcome
    };
    // Appends `bytes`; then next() gives the whole messages they complete.
    void feed(const QByteArray& bytes);
    // The next whole message, or nullopt while none is complete.
    std::optional<Message> next();
    // True once the output held something that is no message of this wire.
    bool broken() const { return m_broken; }

private:
    QByteArray m_buffer;
    bool m_broken = false;
};
