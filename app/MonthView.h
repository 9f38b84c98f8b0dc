#pragma once
// The month grid on the window: the year and month shown with their step
// buttons, the weekday captions, the 37 day cells (widgets/DayCell.h: each with
// its holiday in red and as tool tip, today's mark and the dot of a day holding
// entries), the selected day's outline `TodayM`, and the month's marks kept
// against their file (`dayCheck`). It owns
// which day is selected (nYear, nMonth, nDay); the window leaves and reaches
// days through its signals, so that the day panel saves and reads them.

#include "app/FormContext.h"
#include "records/KeptRecord.h"
#include "schedule/DayFile.h"
#include "schedule/DayFacts.h"
#include "schedule/DayMarks.h"
#include "schedule/MonthEntries.h"
#include "schedule/Navigation.h"

#include <QDate>
#include <QObject>

#include <array>

class ClickLabel;
class HotArea;
class DayCell;
class DayGrid;
class OutlineBox;
class QLabel;

class MonthView final : public QObject {
    Q_OBJECT
public:
    // Makes the weekday captions, the cells and the outline on the context's
    // window, from the layout table, and takes the captions and step buttons
    // the window made.
    MonthView(FormContext& context, QObject* parent);

    // Makes the selected day's outline on the window, above the controls made
    // before it.
    void makeOutline();

    // Start-up: the month of `today` shown in the grid, `today` selected.
    void showStart(QDate today);

    // The grid: day numbers of (Y, M) into the cells, with what each day shows
    // besides (schedule/DayFacts.h), and the selected day's outline.
    void DispCalender(const qint16& Y, const qint16& M);
    void NowDayCheck();

    // The day the clock is on: its cell carries today's mark. Called at
    // start-up and at each minute's tick, so that the mark moves at midnight.
    void setToday(QDate today);
    // Holidays red, with their names as tool tips, or not at all.
    void setShowHolidays(bool shown);
    // The days that hold entries, read again from their files after a change
    // was written.
    void refreshEntryDays();
    // The selected day's entries as its read just found them: its dot agrees
    // with its list, even when another program changed its file since the
    // month was counted.
    void showSelectedDayEntries(int entries);

    // What the cell `cell` shows besides its number; default for an empty cell.
    DayFacts factsOfCell(int cell) const;
    // The selected day's holiday when holidays are shown, else an empty text.
    QString selectedHoliday() const;

    void readMarks();  // the displayed month's marks, and the cells highlighted
    void writeMarks(); // the displayed month's marks, when they changed

    // What the grid holds, to read.
    DayDate selectedDate() const { return {nYear, nMonth, nDay}; }
    qint16 lastRightClicked() const { return lNomber; }
    const DayMarks& marks() const { return dayCheck.value(); }

    QLabel* lblYear = nullptr;
    QLabel* lblMonth = nullptr;
    std::array<QLabel*, 7> lblWeek{};
    std::array<DayCell*, 37> lblDay{};
    OutlineBox* TodayM = nullptr;
    std::array<HotArea*, 2> bt1{};
    std::array<HotArea*, 2> bt2{};
    // The grid as one focus stop over the cells, for the keyboard and assistive
    // technology: its keys select days as clicks on their cells do.
    DayGrid* dayGrid = nullptr;

    // Tells a screen reader what the selected day holds, through the control that
    // has the focus; with the year when the year changed since last told.
    void tellSelectedDay(int entries);

signals:
    // A left click on a cell, before the day is left.
    void cellChosen();
    // The selected day is about to change: what it holds is to be saved.
    void leavingDay();
    // Another day is selected: it is to be read and shown.
    void dayReached();

private:
    void bt1Released(int index); // year -1 (0) or +1 (1)
    void bt2Released(int index); // month -1 (0) or +1 (1)
    void lblDayReleased(int index, Qt::MouseButton button);
    // A key of the grid (schedule/GridKeys.h); false when it is not one.
    bool gridKeyPressed(int key, Qt::KeyboardModifiers modifiers);
    // Selects `date` as a click on its cell would once its month is shown: the
    // day left saved, and, for another month, its marks, the new month shown
    // and its marks read.
    void moveToDay(DayDate date);
    QString cellName(int index) const;
    // Leaves the selected day and the displayed month for (year, month), keeping
    // nDay. Every change was saved when it was made, so nothing holds the user
    // on a day: the saves on the way write only what differs from the files.
    void travelTo(qint16 year, qint16 month);
    void showCaptions();
    // False when the marks changed since read and could not be written, after
    // telling the user; an unchanged month loses nothing.
    bool saveMarksOfMonth();
    void refreshMarks(); // the cyan background on the marked cells that show a day
    // Each cell's number colour, tool tip, today's mark and entry dot, from the
    // displayed month's facts.
    void showDayFacts();

    FormContext& m_context;
    qint16 nYear = 0;   // displayed year
    qint16 nMonth = 0;  // displayed month, 1 to 12
    qint16 nDay = 0;    // selected day; may lie past the displayed month's end
    qint16 lNomber = 0; // day cell last right-clicked
    int m_toldYear = 0; // the year of the day last told to a screen reader
    // Marks of the displayed month, one per day cell. Marks that could not be
    // read take no toggle, as an unread day takes no change.
    records::KeptRecord<DayMarks> dayCheck;
    YearMonth m_shown{};          // the month whose days the cells hold
    QDate m_today;
    bool m_showHolidays = true;
    MonthEntryCounts m_entries{}; // of the displayed month, by day
    MonthEntryCounter m_entryCounter; // reads only the day files changed since shown
    MonthDayFacts m_facts{};      // of the displayed month, by day
};
