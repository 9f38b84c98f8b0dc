#pragma once
// The rules of a calendar server's address and certificate, shared by the sync
// program, which connects, and the window's sync dialog, which checks what the
// user typed before anything is started. Qt Core only: the window links no
// networking.

#include <QString>
#include <QUrl>

// The address as the user gave it, a bare host name ("cal.example.com")
// made an https address; an invalid QUrl when it is not an address at all.
QUrl syncServerAddress(const QString& given);

// The address as the user typed it, to be shown back (in a refusal, say),
// with any password written into it left out.
QString shownServerAddress(const QString& given);

// Whether `url` may carry a password: https, or http to a loopback address
// (127.0.0.0/8, ::1, localhost: a local server, a tunnel).
bool safeAddress(const QUrl& url);

// A fingerprint as "AB:CD:…", upper case; empty when `text` is not 32 bytes of hex.
QString normalFingerprint(const QString& text);
