#include "icalendar/EventOccurrences.h"

#include "icalendar/IcalHandles.h"
#include "schedule/DayRecord.h"

#include <QDateTime>

#include <algorithm>
#include <tuple>

namespace {

constexpr int kLastMonth = 12;
constexpr int kLastSecond = 60; // a leap second

// A property's time with the zone it is read in: null for a floating time or a
// date, libical's UTC zone for a UTC time.
struct ZonedTime {
    icaltimetype time;
    icaltimezone* zone = nullptr;
};

QString propertyName(icalproperty* property)
{
    return QString::fromUtf8(icalproperty_get_property_name(property));
}

bool validTime(const icaltimetype& t)
{
    if (icaltime_is_null_time(t) || t.year < 1 || t.month < 1 || t.month > kLastMonth || t.day < 1 ||
        t.day > icaltime_days_in_month(t.month, t.year))
        return false;
    return t.is_date || (t.hour >= 0 && t.hour <= kLastHour && t.minute >= 0 && t.minute <= kLastMinute &&
                         t.second >= 0 && t.second <= kLastSecond);
}

QString malformedValue(icalproperty* property)
{
    return QStringLiteral("%1 の日付か時刻が正しくありません（%2）")
        .arg(propertyName(property), QString::fromUtf8(icalproperty_get_value_as_string(property)));
}

// The zone a TZID names: the calendar's own VTIMEZONE first, then libical's
// zone data, by a full TZID or a location such as "Asia/Tokyo".
icaltimezone* zoneNamed(icalcomponent* calendar, const char* tzid)
{
    if (icaltimezone* own = icalcomponent_get_timezone(calendar, tzid))
        return own;
    if (icaltimezone* builtin = icaltimezone_get_builtin_timezone_from_tzid(tzid))
        return builtin;
    return icaltimezone_get_builtin_timezone(tzid);
}

// Reads `time`, a value of `property`, with the zone of the property's TZID.
// Sets `error` or `unknownZone` and returns nullopt when it cannot.
std::optional<ZonedTime> zoned(icalcomponent* calendar, icalproperty* property, icaltimetype time,
                               QString& error, QString& unknownZone)
{
    if (!validTime(time)) {
        error = malformedValue(property);
        return std::nullopt;
    }
    if (time.is_date)
        return ZonedTime{time, nullptr};
    if (icaltime_is_utc(time))
        return ZonedTime{time, icaltimezone_get_utc_timezone()};
    const char* tzid = icalproperty_get_parameter_as_string(property, "TZID");
    if (!tzid)
        return ZonedTime{time, nullptr};
    icaltimezone* zone = zoneNamed(calendar, tzid);
    if (!zone) {
        unknownZone = QString::fromUtf8(tzid);
        return std::nullopt;
    }
    return ZonedTime{time, zone};
}

LocalStart localStart(const ZonedTime& zoned)
{
    const icaltimetype& t = zoned.time;
    if (t.is_date)
        return {QDate(t.year, t.month, t.day), true, 0, 0};
    if (!zoned.zone)
        return {QDate(t.year, t.month, t.day), false, t.hour, t.minute};
    const QDateTime local =
        QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(t, zoned.zone), Qt::LocalTime);
    return {local.date(), false, local.time().hour(), local.time().minute()};
}

// An instance another start stands for: the same start, or, for an all-day
// exclusion, any start on its date.
bool covers(const LocalStart& exclusion, const LocalStart& start)
{
    if (exclusion.allDay)
        return exclusion.date == start.date;
    return exclusion == start;
}

// Date, then the all-day start before the timed ones, then time.
std::tuple<qint64, bool, int, int> order(const LocalStart& start)
{
    return {start.date.toJulianDay(), !start.allDay, start.hour, start.minute};
}

} // namespace

std::optional<LocalStart> replacedInstance(icalcomponent* calendar, icalcomponent* event, QString& malformed)
{
    icalproperty* property = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    if (!property)
        return std::nullopt;
    QString unknownZone;
    const std::optional<ZonedTime> time =
        zoned(calendar, property, icalproperty_get_recurrenceid(property), malformed, unknownZone);
    if (!unknownZone.isEmpty())
        malformed = QStringLiteral("RECURRENCE-ID のタイムゾーン %1 がわかりません").arg(unknownZone);
    if (!time)
        return std::nullopt;
    return localStart(*time);
}

EventStarts eventStarts(icalcomponent* calendar, icalcomponent* event, QDate lastDate,
                        const std::vector<LocalStart>& replaced)
{
    EventStarts result;
    // Leaves every start out: for a value that cannot be read (`why`), or, when
    // `why` is empty, for the unknown zone just found.
    auto fail = [&result](const QString& why) {
        EventStarts failed;
        failed.malformed = why;
        if (why.isEmpty())
            failed.unknownZone = result.unknownZone;
        return failed;
    };

    icalproperty* dtstartProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (!dtstartProperty)
        return fail(QStringLiteral("DTSTART（始まりの日時）のない予定があります"));
    QString error;
    const std::optional<ZonedTime> dtstart =
        zoned(calendar, dtstartProperty, icalproperty_get_dtstart(dtstartProperty), error, result.unknownZone);
    if (!dtstart)
        return fail(error);

    std::vector<LocalStart> starts{localStart(*dtstart)};
    auto add = [&](const ZonedTime& time) {
        if (static_cast<int>(starts.size()) >= kMaxOccurrences) {
            result.capped = true;
            return false;
        }
        starts.push_back(localStart(time));
        return true;
    };

    for (icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); rule;
         rule = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        if (!icaltime_is_null_time(recurrence.until) && !validTime(recurrence.until))
            return fail(malformedValue(rule));
        const IcalRecurIterator iterator(icalrecur_iterator_new(recurrence, dtstart->time));
        if (recurrence.freq == ICAL_NO_RECURRENCE || !iterator)
            return fail(QStringLiteral("繰り返しの規則が読めません（%1）")
                            .arg(QString::fromUtf8(icalproperty_get_value_as_string(rule))));
        const bool unbounded = recurrence.count == 0 && icaltime_is_null_time(recurrence.until);
        for (icaltimetype next = icalrecur_iterator_next(iterator.get()); !icaltime_is_null_time(next);
             next = icalrecur_iterator_next(iterator.get())) {
            const ZonedTime occurrence{next, dtstart->zone};
            if (unbounded && localStart(occurrence).date > lastDate) {
                result.unbounded = true;
                break;
            }
            if (!add(occurrence))
                break;
        }
    }

    for (icalproperty* rdate = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); rdate;
         rdate = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
        const icaltimetype time = icaltime_is_null_time(value.time) ? value.period.start : value.time;
        const std::optional<ZonedTime> occurrence = zoned(calendar, rdate, time, error, result.unknownZone);
        if (!occurrence)
            return fail(error);
        if (!add(*occurrence))
            break;
    }

    std::vector<LocalStart> excluded = replaced;
    for (icalproperty* exdate = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); exdate;
         exdate = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
        const std::optional<ZonedTime> exclusion =
            zoned(calendar, exdate, icalproperty_get_exdate(exdate), error, result.unknownZone);
        if (!exclusion)
            return fail(error);
        excluded.push_back(localStart(*exclusion));
    }

    std::sort(starts.begin(), starts.end(), [](const LocalStart& a, const LocalStart& b) { return order(a) < order(b); });
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (const LocalStart& start : starts) {
        const bool isExcluded = std::any_of(excluded.begin(), excluded.end(),
                                            [&](const LocalStart& exclusion) { return covers(exclusion, start); });
        if (!isExcluded)
            result.starts.push_back(start);
    }
    return result;
}
