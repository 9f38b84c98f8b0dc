#pragma once
// The day records the crash test's writer cycles through: generation g is a full
// day of 31 contents of tens of kilobytes, different in size and bytes from its
// neighbours, so that a torn or mixed file cannot pass for any generation.

#include "schedule/DayRecord.h"

#include <QString>

namespace crashtest {

inline constexpr int kContentBaseChars = 12000;
inline constexpr int kContentStepChars = 1500;
inline constexpr int kSizeCycle = 5;

inline QString generationTitle(int generation)
{
    return QStringLiteral("generation %1").arg(generation);
}

// The generation a record names in its first heading; -1 when it names none.
inline int generationOf(const DayRecord& record)
{
    const QString prefix = generationTitle(0).chopped(1);
    if (!record.title[0].startsWith(prefix))
        return -1;
    bool ok = false;
    const int g = record.title[0].mid(prefix.size()).toInt(&ok);
    return ok ? g : -1;
}

inline DayRecord crashRecord(int generation)
{
    DayRecord r;
    const int chars = kContentBaseChars + (generation % kSizeCycle) * kContentStepChars;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        r.hour[slot] = QString::number((generation + slot) % 24);
        r.minute[slot] = QString::number((generation * 7 + slot) % 60);
        r.title[slot] = slot == 0 ? generationTitle(generation) : QStringLiteral("予定%1-%2").arg(generation).arg(slot);
        // Half ASCII, half kana of two bytes each: about 1.5 bytes per character.
        const QChar ascii(QLatin1Char(static_cast<char>('a' + (generation + slot) % 26)));
        const QChar kana(static_cast<char16_t>(u'ぁ' + (generation * 31 + slot) % 80));
        QString content(chars, ascii);
        for (int i = 1; i < chars; i += 2)
            content[i] = kana;
        r.content[slot] = content;
    }
    return r;
}

} // namespace crashtest
