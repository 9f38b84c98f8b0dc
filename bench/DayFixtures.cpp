#include "bench/DayFixtures.h"

#include "records/RecordCodec.h"

#include <QStringList>

namespace {

// Mixed text as the program's users write it: kana, kanji, ASCII digits and
// punctuation, and a stored line break.
const QString kSentence = QStringLiteral("打ち合わせ資料を確認する。会議室Ａ、午後３時から（約1時間）。\r\n");
const QStringList kHeadings = {
    QStringLiteral("会議"),     QStringLiteral("歯医者"),         QStringLiteral("買い物"),
    QStringLiteral("電話する"), QStringLiteral("締め切り"),       QStringLiteral("Meeting"),
    QStringLiteral("散歩"),     QStringLiteral("振り込み 5,000円"),
};

void fillSlot(DayRecord& r, int slot, int seed, const QString& content)
{
    r.hour[slot] = QString::number((8 + slot + seed) % 24);
    r.minute[slot] = QString::number((slot * 7 + seed) % 60);
    r.title[slot] = kHeadings[(slot + seed) % kHeadings.size()];
    r.content[slot] = content;
}

} // namespace

DayRecord ordinaryDay(int seed)
{
    DayRecord r;
    const int entries = 3 + seed % 3;
    for (int slot = 0; slot < entries; ++slot)
        fillSlot(r, slot, seed, slot % 2 == 0 ? kSentence : kSentence + kSentence);
    return r;
}

DayRecord fullDay()
{
    DayRecord r;
    for (int slot = 0; slot < kMaxEntries; ++slot)
        fillSlot(r, slot, 0, kSentence.repeated(1 + slot % 4));
    return r;
}

DayRecord largestDay()
{
    // Whole sentences as far as they fit, then single characters of one more, so
    // that no double-byte character is split at the limit.
    const qsizetype sentenceBytes = records::cp932Length(kSentence);
    QString content = kSentence.repeated(records::kMaxTextBytes / sentenceBytes);
    qsizetype bytes = records::cp932Length(content);
    for (QChar ch : kSentence) {
        const qsizetype n = records::cp932Length(QString(ch));
        if (bytes + n > records::kMaxTextBytes)
            break;
        content += ch;
        bytes += n;
    }
    DayRecord r;
    for (int slot = 0; slot < kSlotCount; ++slot)
        fillSlot(r, slot, 0, content);
    return r;
}
