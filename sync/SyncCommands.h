#pragma once
// What the sync program does for each command: set the account up, run one
// round, forget everything. Each prints what the user is told and returns the
// exit status (0 done, 1 done with notes, 2 nothing done). Only one of them
// runs on a program directory at a time ("sync.lock").

#include "records/FileStore.h"
#include "shellrules/CommandLine.h"

class ParentChannel;

#include <QDate>
#include <QString>

#include <optional>

// The exit status when nothing was done.
inline constexpr int kSyncNothingDone = 2;

// How a setup answers: texts for a terminal, or the answer lines the
// window's sync dialog reads (shellrules/SyncAnswer.h).
enum class SyncOutput { Text, AnswerLines };

// `password` is what --password-stdin read; nullopt without it.
int runSyncSetup(const QString& programDir, const SyncOptions& options, const std::optional<QString>& password,
                 SyncOutput output = SyncOutput::Text);
// --sync-discover: the user's calendars on the server of `options` (url, user,
// trustedCertificate), in answer lines. Writes nothing anywhere.
int runSyncDiscover(const SyncOptions& options, const std::optional<QString>& password);
// The same from the sync program's options (those after its program
// directory, "--sync-discover" first), the password read from standard input.
int runSyncDiscoverCommand(const QStringList& options);
// With `parent` (the window that started the sync program), the round's
// progress, day writes and end go to it (ParentChannel.h) and nothing is printed.
int runSyncRound(const QString& programDir, const SyncOptions& options, const std::optional<QString>& password,
                 records::FileStore& files, QDate today, ParentChannel* parent = nullptr);
int runSyncForget(const QString& programDir);

