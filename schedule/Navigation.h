#pragma once
// Stepping the displayed year and month with the calendar's buttons, and the day
// a day cell selects.
//
// The buttons never go before January 2000 once there, and never past December
// 9999. A clock set back before 2000 starts the calendar earlier; the month
// buttons then still go back, down to January 1000, so that every year keeps four
// digits: day and marks file names are the year followed by the month (and day),
// and a shorter year could make two dates share a name.

#include <QString>
#include <QtGlobal>

inline constexpr qint16 kFirstButtonYear = 2000; // the year button -1 stops here
inline constexpr qint16 kLastYear = 9999;
inline constexpr qint16 kFirstYear = 1000;       // the month button -1 stops at its January

// Which way a button moves; the value is the button's index.
enum class Step { Back = 0, Forward = 1 };

struct YearMonth {
    qint16 year = 0;
    qint16 month = 0; // 1 to 12
    bool operator==(const YearMonth&) const = default;
};

// The year button: Back moves to the year before when `year` is after 2000,
// Forward to the year after when `year` is before 9999; otherwise the year stays.
qint16 stepYear(qint16 year, Step step);

// The month button. Back: stays at January 2000 and at January 1000 or earlier,
// else the month before (December of the year before after January). Forward:
// stays at December of 9999 or later, else the month after (January of the year
// after after December).
YearMonth stepMonth(YearMonth at, Step step);

// The day a left click on a day cell selects: the day the cell shows, or
// `selected` when the cell is empty.
qint16 dayOfCell(const QString& caption, qint16 selected);
