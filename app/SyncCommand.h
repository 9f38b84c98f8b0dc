#pragma once
// The sync commands (--sync-setup, --sync, --sync-forget), run by the sync
// program "zizidoza-sync" beside this executable (the build's program
// directory) or in its libexec folder (installed): networking is never loaded
// into the window's process. A round writes day files, so it takes the program
// directory's lock as an import does, for as long as the sync program runs;
// while a program holds the folder, the round is handed to it (through
// shellrules/SingleInstance.h, the password too when one is given), runs as
// its own, and its summary and status are this command's.
// The password passes from this command's standard input straight to the sync
// program's: it is never on a command line.

#include "records/FileStore.h"
#include "shellrules/CommandLine.h"
#include "shellrules/ProgramLocation.h"

#include <QString>
#include <QStringList>

class QProcess;

// The sync program's path, beside `executableDir` or in its libexec folder;
// empty when there is none.
QString syncProgramPath(const QString& executableDir);

// Makes the sync program `process` will start end with this process (through
// kSyncParentVariable): a round, a setup or a look for calendars never goes on
// once the program that holds the folder, or asked for it, is gone.
void endWithThisProcess(QProcess& process);

// Runs `choice` (SyncSetup, Sync or SyncForget) with the sync program, given
// `arguments` (the whole command line, the program's name first), and returns
// the sync program's exit status (2 when it could not be run).
int runSyncCommand(const CommandLineChoice& choice, const ProgramLocation& location, const QStringList& arguments,
                   const QString& executableDir, records::FileStore& files);
