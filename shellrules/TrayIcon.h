#pragma once
// The tray icon record the main window keeps for the run and hands to the
// Shell_NotifyIconA stand-in (shell/WindowsShim.h), and what the tray's mouse
// messages make the window do.
//
// The record as the program lays it out, every integer 32-bit:
//
//   +--------+------+-----+-------+------------------+------+------------------+
//   | cbSize | hWnd | uID | flags | callback message | icon | tip: 65 bytes    |
//   +--------+------+-----+-------+------------------+------+------------------+
//   |   89   | main |  1  |   7   |      0x0200      | main | "ZIzidoza" in    |
//   |        | wnd  |     |       |                  | icon | code page 932,   |
//   |        |      |     |       |                  |      | zero-filled      |
//   +--------+------+-----+-------+------------------+------+------------------+
//
// cbSize states six 32-bit fields and the tip buffer, 89 bytes; the platform's
// own record of that era is 88, and the stand-in does not look at the size.

#include <QEvent>
#include <QString>

#include <array>

class QIcon;
class QWidget;

namespace tray {

inline constexpr int kTipBytes = 65;
inline constexpr quint32 kRecordSize = 6 * 4 + kTipBytes;
inline constexpr quint32 kIconId = 1;

// Which fields of the record are valid.
inline constexpr quint32 kFlagMessage = 0x1;
inline constexpr quint32 kFlagIcon = 0x2;
inline constexpr quint32 kFlagTip = 0x4;

// The message the record asks the tray's notifications to arrive as; they reach
// the window as a TrayNotification carrying it.
inline constexpr quint32 kCallbackMessage = 0x0200;

inline constexpr char kTip[] = "ZIzidoza";

// The mouse messages a tray notification carries.
inline constexpr int kMouseMove = 0x0200;
inline constexpr int kLeftButtonDown = 0x0201;
inline constexpr int kLeftButtonUp = 0x0202;
inline constexpr int kLeftButtonDoubleClick = 0x0203;
inline constexpr int kRightButtonDown = 0x0204;
inline constexpr int kRightButtonUp = 0x0205;
inline constexpr int kRightButtonDoubleClick = 0x0206;
inline constexpr int kMiddleButtonDown = 0x0207;
inline constexpr int kMiddleButtonUp = 0x0208;

} // namespace tray

struct NotifyIconData {
    quint32 cbSize = 0;
    QWidget* hWnd = nullptr;        // the window the notifications go to
    quint32 uID = 0;                // tells the icons of one window apart
    quint32 uFlags = 0;             // tray::kFlag* of the fields below that are valid
    quint32 uCallbackMessage = 0;   // the message notifications arrive as
    const QIcon* hIcon = nullptr;   // the image shown; must outlive the icon
    std::array<char, tray::kTipBytes> szTip{}; // code page 932, zero-terminated
};

// The record of the main window's tray icon: size 89, id 1, flags 7, message
// 0x0200, the window's icon, and the tip "ZIzidoza" followed by zero bytes.
NotifyIconData trayIconRecord(QWidget* window, const QIcon* icon);

// Puts `tip` into `record`, in code page 932, cut to the 64 bytes it holds
// (never inside a character), zero-terminated.
void setTip(NotifyIconData& record, const QString& tip);

// The tip of `record` as text: its bytes up to the first zero, decoded.
QString tipText(const NotifyIconData& record);

// A notification of the tray icon, sent to the window its record names: which
// icon, the record's callback message, and the mouse message it stands for.
class TrayNotification final : public QEvent {
public:
    TrayNotification(quint32 iconId, quint32 callbackMessage, int mouseMessage)
        : QEvent(eventType()), m_iconId(iconId), m_callbackMessage(callbackMessage), m_mouseMessage(mouseMessage)
    {
    }
    static QEvent::Type eventType();

    quint32 iconId() const { return m_iconId; }
    quint32 callbackMessage() const { return m_callbackMessage; }
    int mouseMessage() const { return m_mouseMessage; }

private:
    quint32 m_iconId;
    quint32 m_callbackMessage;
    int m_mouseMessage;
};

enum class TrayAction {
    None,
    ShowWindow, // show the main window and give it the keyboard focus
};

// What a tray notification carrying `mouseMessage` asks of the main window:
// only a left-button press shows it; every other message is left alone.
TrayAction trayAction(int mouseMessage);
