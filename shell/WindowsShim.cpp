#include "shell/WindowsShim.h"

#include "shellrules/SiteAddress.h"

#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>

namespace win {

namespace {

// Where a window's style set through SetWindowLongA is kept.
constexpr char kStyleProperty[] = "win.style";

// The style bits that give a window the platform's frame.
constexpr LONG kFrameBits = WS_CAPTION | WS_THICKFRAME;

QString trayIconName(quint32 id)
{
    return QStringLiteral("trayIcon(%1)").arg(id);
}

// Moves a window by the pointer's travel from the press until the button is
// released: the move where the window system offers none.
class PointerDrag final : public QObject {
public:
    PointerDrag(QWidget* window, QPoint pointerAtStart)
        : QObject(window), m_window(window), m_pointerAtStart(pointerAtStart), m_windowAtStart(window->pos())
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            // No button held: it was released where the window did not see it.
            if (move->buttons() == Qt::NoButton) {
                finish();
                return false;
            }
            m_window->move(m_windowAtStart + (move->globalPosition().toPoint() - m_pointerAtStart));
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease)
            finish();
        return false;
    }

private:
    void finish()
    {
        m_window->removeEventFilter(this);
        deleteLater();
    }

    QWidget* m_window;
    QPoint m_pointerAtStart;
    QPoint m_windowAtStart;
};

// The mouse messages a click on the tray icon stands for, in order.
QList<int> mouseMessagesOf(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return {tray::kLeftButtonDown, tray::kLeftButtonUp};
    case QSystemTrayIcon::DoubleClick:
        return {tray::kLeftButtonDoubleClick};
    case QSystemTrayIcon::Context:
        return {tray::kRightButtonDown, tray::kRightButtonUp};
    case QSystemTrayIcon::MiddleClick:
        return {tray::kMiddleButtonDown, tray::kMiddleButtonUp};
    case QSystemTrayIcon::Unknown:
        break;
    }
    return {};
}

void applyRecord(QSystemTrayIcon* icon, const NotifyIconData& data)
{
    if (data.uFlags & tray::kFlagIcon)
        icon->setIcon(data.hIcon ? *data.hIcon : QIcon());
    if (data.uFlags & tray::kFlagTip)
        icon->setToolTip(tipText(data));
    if (data.uFlags & tray::kFlagMessage) {
        QObject::disconnect(icon, &QSystemTrayIcon::activated, nullptr, nullptr);
        const QPointer<QWidget> window = data.hWnd;
        const unsigned message = data.uCallbackMessage;
        const WPARAM id = data.uID;
        QObject::connect(icon, &QSystemTrayIcon::activated, icon,
                         [window, message, id](QSystemTrayIcon::ActivationReason reason) {
                             for (const int mouseMessage : mouseMessagesOf(reason)) {
                                 if (!window)
                                     return;
                                 TrayNotification notification(id, message, mouseMessage);
                                 QCoreApplication::sendEvent(window, &notification);
                             }
                         });
    }
}

} // namespace

LONG GetWindowLongA(HWND window, int index)
{
    if (!window || index != GWL_STYLE)
        return 0;
    const QVariant stored = window->property(kStyleProperty);
    if (stored.isValid())
        return stored.value<LONG>();
    return window->windowFlags().testFlag(Qt::FramelessWindowHint) ? 0 : WS_OVERLAPPEDWINDOW;
}

LONG SetWindowLongA(HWND window, int index, LONG value)
{
    if (!window || index != GWL_STYLE)
        return 0;
    const LONG before = GetWindowLongA(window, index);
    window->setProperty(kStyleProperty, QVariant::fromValue(value));
    return before;
}

bool SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, unsigned flags)
{
    if (!window)
        return false;
    if (flags & SWP_FRAMECHANGED) {
        const bool frameless = (GetWindowLongA(window, GWL_STYLE) & kFrameBits) == 0;
        if (window->windowFlags().testFlag(Qt::FramelessWindowHint) != frameless) {
            const bool shown = window->isVisible();
            window->setWindowFlag(Qt::FramelessWindowHint, frameless);
            if (shown)
                window->show();
        }
    }
    if (!(flags & SWP_NOMOVE))
        window->move(x, y);
    if (!(flags & SWP_NOSIZE))
        window->resize(cx, cy);
    return true;
}

bool ReleaseCapture()
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    return true;
}

LRESULT SendMessageA(HWND window, unsigned message, WPARAM wParam, LPARAM)
{
    if (!window)
        return 0;
    if (message == WM_NCLBUTTONDOWN && wParam == HTCAPTION) {
        QWindow* handle = window->windowHandle();
        if (!handle || !handle->startSystemMove())
            new PointerDrag(window, QCursor::pos());
    }
    return 0;
}

bool Shell_NotifyIconA(quint32 message, const NotifyIconData* data)
{
    if (!data || !data->hWnd)
        return false;
    QSystemTrayIcon* existing = trayIconOf(data->hWnd, data->uID);
    switch (message) {
    case NIM_ADD: {
        if (existing)
            return false;
        auto* icon = new QSystemTrayIcon(data->hWnd);
        icon->setObjectName(trayIconName(data->uID));
        applyRecord(icon, *data);
        icon->show();
        return true;
    }
    case NIM_MODIFY:
        if (!existing)
            return false;
        applyRecord(existing, *data);
        return true;
    case NIM_DELETE:
        if (!existing)
            return false;
        existing->hide();
        delete existing;
        return true;
    default:
        return false;
    }
}

void setTrayMenu(HWND window, quint32 id, QMenu* menu)
{
    if (QSystemTrayIcon* icon = trayIconOf(window, id))
        icon->setContextMenu(menu);
}

QSystemTrayIcon* trayIconOf(HWND window, quint32 id)
{
    if (!window)
        return nullptr;
    return window->findChild<QSystemTrayIcon*>(trayIconName(id), Qt::FindDirectChildrenOnly);
}

LRESULT ShellExecuteA(HWND, const QString& operation, const QString& file, const QString&, const QString&, int,
                      Services& shell)
{
    if (operation.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return kShellExecuteNotFound;
    const std::optional<QUrl> address = webAddress(file);
    if (!address || !shell.openUrl(*address))
        return kShellExecuteNotFound;
    return kShellExecuteOpened;
}

} // namespace win
