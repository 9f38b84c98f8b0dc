#pragma once
// What the sync program answers the window's sync dialog: one record a line
// on standard output, its fields separated by tabs, each field UTF-8 and
// percent-encoded (but for "/", ":" and "@"), so that none holds a tab or a
// line break.
// The dialog reads these, never the texts meant for a terminal.
//
//   server      URL            the server's address as reached (scheme, host, port)
//   home        PATH           where a new calendar is made
//   calendar    PATH  NAME     one calendar holding events, NAME its display name (may be empty)
//   set-up      keyring|memory TEXT
//                              the account is set up; the password is in the
//                              keyring, or nowhere (the window keeps it for the run)
//   certificate FINGERPRINT    the server's certificate is neither one the system
//                              trusts nor the one trusted; SHA-256, "AB:CD:…"
//   login       TEXT           the user name or the password was not accepted
//   unreachable TEXT           no answer: nothing listens there, offline, timed
//                              out, the server busy or failing (5xx)
//   failed      TEXT           anything else: not a calendar server, a bad
//                              address, the folder busy
//
// The commands that answer so, run as `zizidoza-sync PROGRAMDIR ...`, the password
// the first line of standard input:
//   --sync-discover URL --user NAME [--trust-certificate SHA256] --password-stdin
//       finds the user's calendars: server, home and calendar lines, exit 0;
//       else one certificate, login, unreachable or failed line, exit 2.
//       Writes nothing.
//   --answer-lines --sync-setup URL --user NAME [--calendar NAME] [--trust-certificate SHA256] --password-stdin
//       `zizidoza --sync-setup`, answering with the server line, the calendar
//       line of the calendar taken and the set-up line, exit 0; else one
//       certificate, login, unreachable or failed line, exit 2.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

enum class SyncAnswerKind {
    Done,        // found, or set up
    Certificate, // the certificate is not trusted: `fingerprint`
    Login,       // the name or password was refused
    Unreachable, // no answer, or one saying to come back later
    Failed,      // anything else, a malformed answer too
};

struct SyncAnswerCalendar {
    QString path;
    QString name;
};

struct SyncAnswer {
    SyncAnswerKind kind = SyncAnswerKind::Failed;
    QString server;
    QString home;
    std::vector<SyncAnswerCalendar> calendars;
    QString fingerprint;
    QString text;              // what the user is told (set-up, login, unreachable, failed)
    bool setUp = false;        // a set-up line came
    bool passwordKept = false; // ... saying "keyring"
};

// One record: `fields` escaped, joined by tabs, ending in a line break.
QByteArray syncAnswerLine(const QStringList& fields);

// The answer of a run that ended with `exitStatus` and wrote `output`. A run
// that answered nothing readable, or whose exit status disagrees with its
// lines, is Failed, its text saying so.
SyncAnswer readSyncAnswer(int exitStatus, const QByteArray& output);
