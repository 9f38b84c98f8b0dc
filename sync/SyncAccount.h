#pragma once
// The account a program directory syncs with. Its non-secret part (server,
// user, calendar, the certificate the user trusted) is "sync.ini" in the
// program directory, owner-only; the password is only ever in the desktop's
// keyring (Secret Service, through QtKeychain) or in memory.

#include "shellrules/SyncWire.h" // kSyncAccountFile

#include <QString>

#include <optional>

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

// The keyring, when the session has one (a D-Bus session bus with a Secret
// Service or a wallet). Each call waits for the keyring's answer.
struct Keyring {
    // Whether there is a session bus to ask at all.
    static bool present();
    static std::optional<QString> read(const QString& programDir, const SyncAccount& account);
    static bool write(const QString& programDir, const SyncAccount& account, const QString& password);
    static void forget(const QString& programDir, const SyncAccount& account);
};
