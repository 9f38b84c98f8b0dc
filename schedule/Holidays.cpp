#include "schedule/Holidays.h"

#include "schedule/SolarLongitude.h"

#include <algorithm>
#include <array>

namespace {

const QDate kActInForce(1948, 7, 20);
const QDate kSubstituteFrom(1973, 4, 12);
const QDate kBetweenFrom(1985, 12, 27);
constexpr int kRulesOf2007 = 2007; // the substitute and in-between rules as amended in 2005

// The n-th Monday (1-based) of a month.
int nthMonday(int year, int month, int n)
{
    const int firstDow = QDate(year, month, 1).dayOfWeek(); // 1 = Monday ... 7 = Sunday
    const int firstMonday = 1 + (8 - firstDow) % 7;
    return firstMonday + 7 * (n - 1);
}

// The equinox days of one year, computed once and kept for the next question,
// which is nearly always about the same year (a month, its neighbouring days).
struct EquinoxDays {
    int year = 0;
    int march = 0;     // day of March
    int september = 0; // day of September
};

const EquinoxDays& equinoxDays(int year)
{
    thread_local EquinoxDays cached;
    if (cached.year != year || cached.march == 0) {
        cached.year = year;
        cached.march = solar::marchEquinoxDay(year).day();
        cached.september = solar::septemberEquinoxDay(year).day();
    }
    return cached;
}

// The national holiday (国民の祝日) on `date`, counting the two days of 2019
// that the law treats as one, or an empty text.
QString nationalHolidayName(QDate date)
{
    if (date < kActInForce)
        return {};
    const int y = date.year();
    const int m = date.month();
    const int d = date.day();
    switch (m) {
    case 1:
        if (d == 1)
            return QStringLiteral("元日");
        if (d == (y <= 1999 ? 15 : nthMonday(y, 1, 2)))
            return QStringLiteral("成人の日");
        return {};
    case 2:
        if (d == 11 && y >= 1967)
            return QStringLiteral("建国記念の日");
        if (d == 23 && y >= 2020)
            return QStringLiteral("天皇誕生日");
        return {};
    case 3:
        if (y >= 1949 && d == equinoxDays(y).march)
            return QStringLiteral("春分の日");
        return {};
    case 4:
        if (d == 29)
            return y <= 1988 ? QStringLiteral("天皇誕生日")
                 : y <= 2006 ? QStringLiteral("みどりの日")
                             : QStringLiteral("昭和の日");
        return {};
    case 5:
        if (d == 1 && y == 2019)
            return QStringLiteral("休日（祝日扱い）"); // the enthronement
        if (d == 3)
            return QStringLiteral("憲法記念日");
        if (d == 4 && y >= 2007)
            return QStringLiteral("みどりの日");
        if (d == 5)
            return QStringLiteral("こどもの日");
        return {};
    case 7: {
        const int marine = y == 2020 ? 23 : y == 2021 ? 22 : y <= 2002 ? 20 : nthMonday(y, 7, 3);
        if (y >= 1996 && d == marine)
            return QStringLiteral("海の日");
        if ((y == 2020 && d == 24) || (y == 2021 && d == 23))
            return QStringLiteral("スポーツの日");
        return {};
    }
    case 8: {
        const int mountain = y == 2020 ? 10 : y == 2021 ? 8 : 11;
        if (y >= 2016 && d == mountain)
            return QStringLiteral("山の日");
        return {};
    }
    case 9: {
        // The equinox drifts earlier over the centuries and can fall on the
        // third Monday (first in 2876): one day then holds both holidays.
        const bool aged = y >= 1966 && d == (y <= 2002 ? 15 : nthMonday(y, 9, 3));
        const bool equinox = d == equinoxDays(y).september;
        if (aged && equinox)
            return QStringLiteral("敬老の日・秋分の日");
        if (aged)
            return QStringLiteral("敬老の日");
        if (equinox)
            return QStringLiteral("秋分の日");
        return {};
    }
    case 10:
        if (y == 2019 && d == 22)
            return QStringLiteral("休日（祝日扱い）"); // the enthronement ceremony
        if (y >= 1966 && y != 2020 && y != 2021 && d == (y <= 1999 ? 10 : nthMonday(y, 10, 2)))
            return y <= 2018 ? QStringLiteral("体育の日")
                 : y == 2019 ? QStringLiteral("体育の日（スポーツの日）")
                             : QStringLiteral("スポーツの日");
        return {};
    case 11:
        if (d == 3)
            return QStringLiteral("文化の日");
        if (d == 23)
            return QStringLiteral("勤労感謝の日");
        return {};
    case 12:
        if (d == 23 && y >= 1989 && y <= 2018)
            return QStringLiteral("天皇誕生日");
        return {};
    default:
        return {};
    }
}

bool isNationalHoliday(QDate date)
{
    return !nationalHolidayName(date).isEmpty();
}

// 振替休日 on `date`, which is no national holiday.
bool isSubstituteHoliday(QDate date)
{
    if (date < kSubstituteFrom)
        return false;
    if (date.year() < kRulesOf2007) {
        const QDate sunday = date.addDays(-1);
        return sunday.dayOfWeek() == Qt::Sunday && isNationalHoliday(sunday);
    }
    // The first day after a Sunday holiday that is not a national holiday:
    // walk back over the national holidays just before `date`.
    for (QDate before = date.addDays(-1); isNationalHoliday(before); before = before.addDays(-1)) {
        if (before.dayOfWeek() == Qt::Sunday)
            return true;
    }
    return false;
}

// 国民の休日 on `date`, which is no national holiday.
bool isDayBetweenHolidays(QDate date)
{
    if (date < kBetweenFrom)
        return false;
    if (!isNationalHoliday(date.addDays(-1)) || !isNationalHoliday(date.addDays(1)))
        return false;
    if (date.year() < kRulesOf2007)
        return date.dayOfWeek() != Qt::Sunday && !isSubstituteHoliday(date);
    return true;
}

// The rest days of their own laws that are not national holidays.
QString oneOffDayName(QDate date)
{
    struct OneOff {
        int year, month, day;
        const char* name;
    };
    static const OneOff kDays[] = {
        {1959, 4, 10, "結婚の儀"},
        {1989, 2, 24, "大喪の礼"},
        {1990, 11, 12, "即位礼正殿の儀"},
        {1993, 6, 9, "結婚の儀"},
    };
    for (const OneOff& o : kDays) {
        if (date == QDate(o.year, o.month, o.day))
            return QString::fromUtf8(o.name);
    }
    return {};
}

// The rules above for one date.
QString holidayOfRules(QDate date)
{
    if (!date.isValid() || date < kActInForce)
        return {};
    if (QString name = nationalHolidayName(date); !name.isEmpty())
        return name;
    if (isSubstituteHoliday(date) || isDayBetweenHolidays(date))
        return QStringLiteral("休日");
    return oneOffDayName(date);
}

// The holidays of the months asked of last, each month computed whole once: a
// month's grid asks of its 28 to 31 days at every change, back and forth, and
// the rules for one day look at the days around it.
struct MonthHolidays {
    int month = 0; // year * 100 + month; 0 for none
    quint64 lastUse = 0;
    std::array<QString, 31> names; // by day of the month, from 0
};

const QString& keptHolidayName(QDate date)
{
    constexpr std::size_t kMonthsKept = 12;
    thread_local std::array<MonthHolidays, kMonthsKept> months;
    thread_local quint64 uses = 0;
    const int key = date.year() * 100 + date.month();
    auto kept = std::find_if(months.begin(), months.end(), [key](const MonthHolidays& m) { return m.month == key; });
    if (kept == months.end()) {
        kept = std::min_element(months.begin(), months.end(), [](const MonthHolidays& a, const MonthHolidays& b) {
            return a.lastUse < b.lastUse;
        });
        kept->month = key;
        for (int day = 1; day <= date.daysInMonth(); ++day)
            kept->names[static_cast<std::size_t>(day - 1)] = holidayOfRules(QDate(date.year(), date.month(), day));
    }
    kept->lastUse = ++uses;
    return kept->names[static_cast<std::size_t>(date.day() - 1)];
}

} // namespace

QString holidayName(QDate date)
{
    if (!date.isValid() || date < kActInForce)
        return {};
    return keptHolidayName(date);
}
