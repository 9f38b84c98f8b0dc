#include "schedule/StartupNotice.h"

std::optional<QString> startupNoticeText(const DayRecord& day)
{
    if (day.title[0].isEmpty())
        return std::nullopt;
    const QString lineBreak = QStringLiteral("\r\n");
    QString text = QStringLiteral("今日の予定です。") + lineBreak;
    for (int slot = 0; slot < kSlotCount && !day.title[slot].isEmpty(); ++slot)
        text += lineBreak + day.hour[slot] + QStringLiteral("時") + day.minute[slot] + QStringLiteral("分   ") +
                day.title[slot];
    return text;
}
