#pragma once
// The command line: what the user asked for, decided before any window system
// is opened, so that --help and --version answer without a display.
//
// The options the toolkit takes itself (-platform, -display, -style, -session
// and the like: the session manager restarts the program with -session) are
// let through for QApplication to read; anything else is refused.

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

enum class CommandLineAction {
    Run,     // start the program
    Help,    // print the usage, exit 0
    Version, // print "ZIzidoza X.Y", exit 0
    Refuse,  // print why to the error output, exit 2
    Export,  // --export FILE [--from DATE] [--to DATE]: write the entries to an iCalendar file
    Import,  // --import FILE: put an iCalendar file's events into the day files
    Open,    // FILE (not an option, as the launcher passes an .ics file): start the
             // program, or bring the running one forward, and import FILE into its window
    SyncSetup,  // --sync-setup URL --user NAME [--calendar NAME] [--trust-certificate SHA256] --password-stdin
    Sync,       // --sync [--password-stdin] [--allow-deletions]: one round with the calendar server
    SyncForget, // --sync-forget: forget the account and the sync state, touching no entry
};

// What the sync commands were given.
struct SyncOptions {
    QString url;                // --sync-setup's server address, as given
    QString user;               // --user
    QString calendar;           // --calendar; empty when not given
    QString trustedCertificate; // --trust-certificate, as given
    bool passwordFromStdin = false; // --password-stdin: the password is the first line of standard input
    bool allowDeletions = false;    // --allow-deletions: past the mass-deletion guard, this once
};

// The sync commands run in a program of their own, "zizidoza-sync", which the
// program starts with this variable set to its own process id: the sync
// program ends when that process does.
inline constexpr char kSyncParentVariable[] = "ZIZIDOZA_SYNC_PARENT";

struct CommandLineChoice {
    CommandLineAction action = CommandLineAction::Run;
    QString text;    // what to print for Help, Version and Refuse; empty otherwise
    QString icsPath; // the iCalendar file of Export, Import and Open, as given
    std::optional<QDate> from; // Export's first day, when given
    std::optional<QDate> to;   // Export's last day, when given
    SyncOptions sync;          // of SyncSetup, Sync and SyncForget
};

inline constexpr int kCommandLineRefused = 2;

// `arguments` is the whole command line, the program's name first.
// `version` is the program's version ("1.0").
CommandLineChoice parseCommandLine(const QStringList& arguments, const QString& version);

// The process's arguments as texts, in the locale's encoding, as Qt reads them.
QStringList commandLineArguments(int argc, char** argv);

// Prints the choice's text (Help and Version to standard output, Refuse to the
// error output) and gives the exit status. Only for choices other than Run.
int answerCommandLine(const CommandLineChoice& choice);

// --password-stdin: the first line of standard input, without its line break
// (nor a carriage return before it); nullopt at the input's end. Read a byte at
// a time, so that nothing after the line is taken from the input (the sync
// program reads the window's answers after it); with read(2), so that the
// window's executable carries no iostreams, whose set-up every start would pay for.
std::optional<QString> readPasswordLine();

// Prints what a command tells the user, in the locale's encoding, ending in a
// line break: to the error output when it `failed`, else to standard output.
void printToUser(const QString& text, bool failed);
