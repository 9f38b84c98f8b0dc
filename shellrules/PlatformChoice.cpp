#include "shellrules/PlatformChoice.h"

#include <QtGlobal>

namespace {

// Tried in order: XWayland, then Wayland when there is no X server to reach.
constexpr char kThroughXWayland[] = "xcb;wayland";

} // namespace

QByteArray platformToRequest(const QByteArray& chosenPlatform, const QByteArray& waylandDisplay,
                             const QByteArray& sessionType)
{
    if (!chosenPlatform.isEmpty())
        return {};
    if (waylandDisplay.isEmpty() && sessionType.toLower() != "wayland")
        return {};
    return kThroughXWayland;
}

void choosePlatformForSession()
{
    const QByteArray platform = platformToRequest(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                                                  qgetenv("XDG_SESSION_TYPE"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}
