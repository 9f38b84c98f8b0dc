#pragma once
// The account a program directory syncs with: its non-secret part is
// "sync.ini" (shellrules/SyncAccountFile.h); the password is only ever in the
// desktop's keyring (Secret Service, through QtKeychain) or in memory.

#include "shellrules/SyncAccountFile.h"

#include <QString>

#include <optional>

// The keyring, when the session has one (a D-Bus session bus with a Secret
// Service or a wallet). Each call waits for the keyring's answer.
struct Keyring {
    // Whether there is a session bus to ask at all.
    static bool present();
    static std::optional<QString> read(const QString& programDir, const SyncAccount& account);
    static bool write(const QString& programDir, const SyncAccount& account, const QString& password);
    static void forget(const QString& programDir, const SyncAccount& account);
};
