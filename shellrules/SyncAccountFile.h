#pragma once
// The non-secret part of the account a program directory syncs with (server,
// user, calendar, the certificate the user trusted): "sync.ini" in the program
// directory, owner-only. The sync program writes it; the window reads it to
// show the sync dialog. The password is never here.

#include <QString>

#include <optional>

inline constexpr char kSyncAccountFile[] = "sync.ini";

struct SyncAccount {
    QString server;      // the address the user gave, as reached (https://host/...)
    QString user;
    QString calendar;    // the calendar's path on the server
    QString calendarName;
    QString certificate; // the trusted SHA-256 fingerprint, or empty
};

std::optional<SyncAccount> readSyncAccount(const QString& programDir);
bool writeSyncAccount(const QString& programDir, const SyncAccount& account);
void removeSyncAccount(const QString& programDir);
