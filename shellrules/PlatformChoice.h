#pragma once
// The window system the program asks Qt for. The program places its own window
// (centring, dragging by the background), which a Wayland session does not let
// a client do; through XWayland it can. A platform the user chose is kept.

#include <QByteArray>

// The value to give QT_QPA_PLATFORM before the application is made, or an
// empty array to leave it alone. `chosenPlatform` is QT_QPA_PLATFORM as the
// user left it; `waylandDisplay` and `sessionType` are WAYLAND_DISPLAY and
// XDG_SESSION_TYPE. On a Wayland session with no platform chosen, the answer is
// XWayland first and Wayland itself when XWayland is not there.
QByteArray platformToRequest(const QByteArray& chosenPlatform, const QByteArray& waylandDisplay,
                             const QByteArray& sessionType);

// Applies platformToRequest() to this process's environment.
void choosePlatformForSession();
