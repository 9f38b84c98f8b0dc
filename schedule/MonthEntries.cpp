#include "schedule/MonthEntries.h"

#include "records/RecordCodec.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <optional>

namespace {

// Texts of a day file before its headings: the 31 hours and the 31 minutes.
constexpr int kTextsBeforeHeadings = 2 * kSlotCount;
// What a first read takes of a file: more than any ordinary day holds. A file
// whose headings reach further is read again as far as they can reach.
constexpr qsizetype kFirstRead = 64 * 1024;
constexpr qsizetype kHeadingsReachAtMost = (kTextsBeforeHeadings + kSlotCount) * (2 + records::kMaxTextBytes);

enum class Counted { Whole, NeedsMore };

// The headings of a day file's bytes that are not empty, by the texts' byte
// counts alone (DayRecord.h's layout, records/RecordCodec.h's texts): a
// heading of n > 0 bytes decodes to a non-empty text, and a text whose count
// runs past the end of the bytes, like every text after it, stays empty.
// NeedsMore when `bytes` are only the first part of a longer file and ran out
// before the last heading.
Counted countHeadings(const QByteArray& bytes, bool wholeFile, int& headings)
{
    headings = 0;
    qsizetype pos = 0;
    for (int text = 0; text < kTextsBeforeHeadings + kSlotCount; ++text) {
        if (bytes.size() - pos < 2)
            return wholeFile ? Counted::Whole : Counted::NeedsMore;
        const qsizetype n = static_cast<quint8>(bytes[pos]) | (static_cast<quint8>(bytes[pos + 1]) << 8);
        pos += 2;
        if (bytes.size() - pos < n)
            return wholeFile ? Counted::Whole : Counted::NeedsMore;
        if (text >= kTextsBeforeHeadings && n > 0)
            ++headings;
        pos += n;
    }
    return Counted::Whole;
}

// The headings of the file at `path`, by countHeadings; none when a read failed.
std::optional<int> headingsOfFile(const records::FileStore& files, const QString& path)
{
    int headings = 0;
    for (const qsizetype limit : {kFirstRead, kHeadingsReachAtMost}) {
        QByteArray bytes;
        if (!files.readExistingFile(path, bytes, limit))
            return std::nullopt;
        if (countHeadings(bytes, bytes.size() < limit, headings) == Counted::Whole)
            return headings;
    }
    return headings;
}

// The names of a month's day files, built from the month's part once: they are
// those of dayFileName and oldDayFileName.
class MonthNames {
public:
    MonthNames(const QString& programDir, int year, int month)
        : m_month(month)
        , m_new(userDirectory(programDir) + dayFileName({year, month, 1}).chopped(2))
        , m_old(userDirectory(programDir) + oldDayFileName({year, month, 1}).chopped(1))
    {
    }
    QString newForm(int day) const
    {
        return m_new + QLatin1Char(static_cast<char>('0' + day / 10)) + QLatin1Char(static_cast<char>('0' + day % 10));
    }
    QString oldForm(int day) const { return m_old + QString::number(day); }
    // From 10 October on, the old name of a day is its new one.
    bool oldFormDiffers(int day) const { return m_month < 10 || day < 10; }

private:
    int m_month;
    QString m_new; // the directory, the year and the month: a day's two digits follow
    QString m_old;
};

// The file a day is read from, as dayFilePathForReading chooses it, each name
// looked at once, with its stamp.
struct DayFileLook {
    QString path;
    bool oldForm = false;
    records::FileStamp stamp;
    // No file, or one that holds no entry by its size alone.
    bool holdsNone() const { return stamp.size <= 0 || stamp.size == kEmptyDayFileSize; }
};

DayFileLook lookAtDay(const records::FileStore& files, const MonthNames& names, int day)
{
    DayFileLook look;
    look.path = names.newForm(day);
    look.stamp = files.fileStamp(look.path);
    if (!look.stamp.exists() && names.oldFormDiffers(day)) {
        look.path = names.oldForm(day);
        look.oldForm = true;
        look.stamp = files.fileStamp(look.path);
    }
    return look;
}

qint64 systemNowNs()
{
    return QDateTime::currentMSecsSinceEpoch() * 1'000'000;
}

} // namespace

int dayEntryCount(const records::FileStore& files, const QString& programDir, DayDate date)
{
    const DayFileLook look = lookAtDay(files, MonthNames(programDir, date.year, date.month), date.day);
    return look.holdsNone() ? 0 : headingsOfFile(files, look.path).value_or(0);
}

MonthEntryCounts monthEntryCounts(const records::FileStore& files, const QString& programDir, int year, int month)
{
    MonthEntryCounts counts{};
    const MonthNames names(programDir, year, month);
    const int days = QDate(year, month, 1).daysInMonth();
    for (int day = 1; day <= days; ++day) {
        const DayFileLook look = lookAtDay(files, names, day);
        counts[day - 1] = look.holdsNone() ? 0 : headingsOfFile(files, look.path).value_or(0);
    }
    return counts;
}

MonthEntryCounter::MonthEntryCounter(std::function<qint64()> nowNs)
    : m_nowNs(nowNs ? std::move(nowNs) : std::function<qint64()>(systemNowNs))
{
}

MonthEntryCounts MonthEntryCounter::counts(const records::FileStore& files, const QString& programDir, int year,
                                           int month)
{
    MonthEntryCounts counts{};
    const int days = QDate(year, month, 1).daysInMonth();
    if (days <= 0)
        return counts;
    Month& known = m_months[year * 100 + month];
    known.lastUse = ++m_uses;
    const MonthNames names(programDir, year, month);
    qint64 settledBefore = 0; // read from the clock once a file is read
    for (int day = 1; day <= days; ++day) {
        Known& kept = known.days[day - 1];
        const DayFileLook look = lookAtDay(files, names, day);
        if (look.holdsNone()) {
            kept = Known();
            continue;
        }
        if (kept.kept && kept.oldForm == look.oldForm && kept.stamp == look.stamp) {
            counts[day - 1] = kept.count;
            continue;
        }
        const std::optional<int> headings = headingsOfFile(files, look.path);
        counts[day - 1] = headings.value_or(0);
        if (settledBefore == 0)
            settledBefore = m_nowNs() - kSettledNs;
        if (headings && look.stamp.identified && look.stamp.changedNs < settledBefore)
            kept = Known{true, look.oldForm, look.stamp, *headings};
        else
            kept = Known();
    }
    if (m_months.size() > static_cast<std::size_t>(kMonthsKept)) {
        const auto oldest = std::min_element(m_months.begin(), m_months.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        m_months.erase(oldest);
    }
    return counts;
}
