#include "shellrules/TrayIcon.h"

#include "records/Cp932.h"

#include <algorithm>

NotifyIconData trayIconRecord(QWidget* window, const QIcon* icon)
{
    NotifyIconData record;
    record.cbSize = tray::kRecordSize;
    record.hWnd = window;
    record.uID = tray::kIconId;
    record.uFlags = tray::kFlagMessage | tray::kFlagIcon | tray::kFlagTip;
    record.uCallbackMessage = tray::kCallbackMessage;
    record.hIcon = icon;
    const QByteArray tip = records::toCp932(QString::fromLatin1(tray::kTip));
    // The last byte always stays zero, so the tip is terminated whatever it holds.
    const auto length = std::min<qsizetype>(tip.size(), tray::kTipBytes - 1);
    std::copy_n(tip.constData(), length, record.szTip.begin());
    return record;
}

QString tipText(const NotifyIconData& record)
{
    const auto end = std::find(record.szTip.begin(), record.szTip.end(), '\0');
    return records::fromCp932(QByteArray(record.szTip.data(), end - record.szTip.begin()));
}

QEvent::Type TrayNotification::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

TrayAction trayAction(int mouseMessage)
{
    return mouseMessage == tray::kLeftButtonDown ? TrayAction::ShowWindow : TrayAction::None;
}
