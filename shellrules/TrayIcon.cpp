/*
 * Builds the tray icon's record, converts its tip to and from code page 932, and maps mouse
 * messages to window actions.
 */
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
    setTip(record, QString::fromLatin1(tray::kTip));
    return record;
}

void setTip(NotifyIconData& record, const QString& tip)
{
    // The last byte always stays zero, so the tip is terminated whatever it holds.
    QString text = tip;
    QByteArray bytes = records::toCp932(text);
    // Characters are dropped from the text and the rest encoded anew, so a two-byte character is
    // never halved: 40 kanji, 80 bytes, shrink to 32, 64 bytes.
    while (bytes.size() > tray::kTipBytes - 1) {
        text.chop(1);
        bytes = records::toCp932(text);
    }
    // Clears what a longer earlier tip left behind.
    record.szTip.fill('\0');
    std::copy_n(bytes.constData(), bytes.size(), record.szTip.begin());
}

QString tipText(const NotifyIconData& record)
{
    const auto end = std::find(record.szTip.begin(), record.szTip.end(), '\0');
    return records::fromCp932(QByteArray(record.szTip.data(), end - record.szTip.begin()));
}

QEvent::Type TrayNotification::eventType()
{
    // Registered once, at first use; each further registration would give a different type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

TrayAction trayAction(int mouseMessage)
{
    return mouseMessage == tray::kLeftButtonDown ? TrayAction::ShowWindow : TrayAction::None;
}
