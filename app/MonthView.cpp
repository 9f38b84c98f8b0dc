#include "app/MonthView.h"

#include "records/Messages.h"

#include "schedule/DaySpeech.h"
#include "schedule/GridKeys.h"
#include "schedule/MonthGrid.h"
#include "schedule/Navigation.h"
#include "widgets/ClickLabel.h"
#include "widgets/DayCell.h"
#include "widgets/DayGrid.h"
#include "widgets/HotArea.h"
#include "widgets/Layout.h"
#include "widgets/LayoutWidgets.h"
#include "widgets/OutlineBox.h"
#include "widgets/WindowAccessible.h"

#include <QApplication>
#include <QLabel>

namespace {

const QColor kRed(255, 0, 0);

// The colour of a day number in `column` that is no holiday: Sundays red,
// Saturdays black, the other days the window's button text.
QColor weekdayColour(int column, const QPalette& palette)
{
    if (column == 0)
        return kRed;
    if (column == 6)
        return QColor(0, 0, 0);
    return palette.color(QPalette::ButtonText);
}

} // namespace

MonthView::MonthView(FormContext& context, QObject* parent) : QObject(parent), m_context(context)
{
    setObjectName(QStringLiteral("monthView"));
    QWidget* window = context.window();
    const QFont bold = placed::font(placed::kDefaultPointSize, true);
    lblYear = context.control<QLabel>("lblYear");
    lblMonth = context.control<QLabel>("lblMonth");

    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(QString::fromUtf8(layout::kWeekdayNames[i]), window);
        label->setObjectName(QStringLiteral("lblWeek(%1)").arg(i));
        label->setFont(bold);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setGeometry(placed::pixelRect(
            {layout::kWeekdayLefts[i], layout::kWeekdayTop, layout::kWeekdayWidth, layout::kWeekdayHeight}));
        lblWeek[i] = label;
    }

    for (int i = 0; i < kGridCells; ++i) {
        auto* cell = new DayCell(QStringLiteral("10"), window);
        cell->setObjectName(QStringLiteral("lblDay(%1)").arg(i));
        cell->setFont(bold);
        cell->setAlignment(Qt::AlignRight | Qt::AlignTop);
        cell->setGeometry(placed::pixelRect(layout::dayCell(i)));
        QPalette palette = cell->palette();
        palette.setColor(QPalette::Window, QColor(0, 255, 255)); // shows only when made opaque
        palette.setColor(QPalette::WindowText, weekdayColour(i % 7, palette));
        cell->setPalette(palette);
        cell->setAutoFillBackground(false);
        lblDay[i] = cell;
        connect(cell, &ClickLabel::released, this,
                [this, i](Qt::MouseButton button) { lblDayReleased(i, button); });
    }

    dayGrid = new DayGrid(QList<QLabel*>(lblDay.begin(), lblDay.end()), window);
    dayGrid->setObjectName(QStringLiteral("dayGrid"));
    dayGrid->setKeyHandler([this](int key, Qt::KeyboardModifiers modifiers) { return gridKeyPressed(key, modifiers); });
    dayGrid->setCellNamer([this](int index) { return cellName(index); });
    connect(dayGrid, &DayGrid::cellPressed, this, [this](int index) { lblDayReleased(index, Qt::LeftButton); });
    connect(dayGrid, &DayGrid::markRequested, this, [this] {
        if (dayGrid->selectedCell() >= 0)
            lblDayReleased(dayGrid->selectedCell(), Qt::RightButton);
    });
    // The cells are told by the grid.
    for (ClickLabel* cell : lblDay)
        leaveOutOfTree(cell);

    bt1 = {context.control<HotArea>("bt1(0)"), context.control<HotArea>("bt1(1)")};
    bt2 = {context.control<HotArea>("bt2(0)"), context.control<HotArea>("bt2(1)")};
    for (int index = 0; index < 2; ++index) {
        connect(bt1[index], &HotArea::released, this, [this, index] { bt1Released(index); });
        connect(bt2[index], &HotArea::released, this, [this, index] { bt2Released(index); });
    }
}

// Made after the day panel's boxes, as the window always stacked it; it is
// raised whenever it is shown.
void MonthView::makeOutline()
{
    TodayM = new OutlineBox(QColor(255, 0, 0), layout::kTodayMBorderPixels, m_context.window());
    TodayM->setObjectName(QStringLiteral("TodayM"));
    TodayM->setGeometry(placed::pixelRect(layout::kTodayM));
    TodayM->hide();
    leaveOutOfTree(TodayM); // the selected cell's state
}

void MonthView::showStart(QDate today)
{
    m_today = today;
    nYear = static_cast<qint16>(today.year());
    nMonth = static_cast<qint16>(today.month());
    nDay = static_cast<qint16>(today.day());
    m_toldYear = nYear;
    showCaptions();
    DispCalender(nYear, nMonth);
    NowDayCheck();
}

void MonthView::showCaptions()
{
    placed::setCaption(lblYear, yearCaption(nYear));
    placed::setCaption(lblMonth, monthCaption(nMonth));
    dayGrid->setAccessibleName(yearCaption(nYear) + monthCaption(nMonth));
}

void MonthView::DispCalender(const qint16& Y, const qint16& M)
{
    const MonthCaptions captions = monthCaptions(Y, M);
    // Every cell is drawn again: as one rectangle, the grid's, so that the
    // window's background and the cells are drawn clipped to one rectangle
    // rather than to the 37 of the cells.
    dayGrid->update();
    for (int i = 0; i < kGridCells; ++i)
        lblDay[i]->setText(captions[i]);
    m_shown = {Y, M};
    m_entries = m_entryCounter.counts(m_context.files(), m_context.programDir(), Y, M);
    showDayFacts();
}

void MonthView::setToday(QDate today)
{
    if (today == m_today)
        return;
    m_today = today;
    showDayFacts();
}

void MonthView::setShowHolidays(bool shown)
{
    if (shown == m_showHolidays)
        return;
    m_showHolidays = shown;
    showDayFacts();
}

void MonthView::refreshEntryDays()
{
    m_entries = m_entryCounter.counts(m_context.files(), m_context.programDir(), m_shown.year, m_shown.month);
    showDayFacts();
}

void MonthView::showSelectedDayEntries(int entries)
{
    if (!(m_shown == YearMonth{nYear, nMonth}) || !QDate(nYear, nMonth, nDay).isValid())
        return;
    if (m_entries[nDay - 1] == entries)
        return;
    m_entries[nDay - 1] = entries;
    showDayFacts();
}

DayFacts MonthView::factsOfCell(int cell) const
{
    const int day = lblDay[cell]->text().toInt();
    return day >= 1 && day <= static_cast<int>(m_facts.size()) ? m_facts[day - 1] : DayFacts();
}

QString MonthView::selectedHoliday() const
{
    if (!(m_shown == YearMonth{nYear, nMonth}) || !QDate(nYear, nMonth, nDay).isValid())
        return {};
    return m_facts[nDay - 1].holiday;
}

// A palette is set only where the colour changes: each set restyles the cell.
void MonthView::showDayFacts()
{
    m_facts = monthDayFacts(m_shown.year, m_shown.month, m_today, m_entries, m_showHolidays);
    for (int i = 0; i < kGridCells; ++i) {
        DayCell* cell = lblDay[i];
        const DayFacts facts = factsOfCell(i);
        const int column = i % 7;
        const QColor colour = isRedDay(column, facts) ? kRed : weekdayColour(column, cell->palette());
        if (cell->palette().color(QPalette::WindowText) != colour) {
            QPalette palette = cell->palette();
            palette.setColor(QPalette::WindowText, colour);
            cell->setPalette(palette);
        }
        if (cell->toolTip() != facts.holiday)
            cell->setToolTip(facts.holiday);
        cell->setTodayMarked(facts.today);
        cell->setEntryDot(facts.entries > 0);
    }
}

void MonthView::NowDayCheck()
{
    TodayM->hide();
    MonthCaptions captions;
    for (int i = 0; i < kGridCells; ++i)
        captions[i] = lblDay[i]->text();
    const int cell = markerCell(captions, nDay);
    dayGrid->setSelectedCell(cell);
    if (cell < 0)
        return;
    TodayM->move(lblDay[cell]->pos());
    TodayM->show();
    TodayM->raise();
}

void MonthView::bt1Released(int index)
{
    travelTo(stepYear(nYear, static_cast<Step>(index)), nMonth);
}

void MonthView::bt2Released(int index)
{
    const YearMonth reached = stepMonth({nYear, nMonth}, static_cast<Step>(index));
    travelTo(reached.year, reached.month);
}

void MonthView::travelTo(qint16 year, qint16 month)
{
    emit leavingDay();
    saveMarksOfMonth();
    nYear = year;
    nMonth = month;
    showCaptions();
    DispCalender(nYear, nMonth);
    NowDayCheck();
    emit dayReached();
    readMarks();
}

bool MonthView::gridKeyPressed(int key, Qt::KeyboardModifiers modifiers)
{
    const GridMove move = gridMoveOfKey(key, modifiers);
    if (move == GridMove::None)
        return false;
    const DayDate target = gridTarget(selectedDate(), move);
    if (!(target == selectedDate()))
        moveToDay(target);
    return true;
}

void MonthView::moveToDay(DayDate date)
{
    const bool otherMonth = date.year != nYear || date.month != nMonth;
    emit cellChosen();
    emit leavingDay();
    if (otherMonth)
        saveMarksOfMonth();
    nYear = static_cast<qint16>(date.year);
    nMonth = static_cast<qint16>(date.month);
    nDay = static_cast<qint16>(date.day);
    if (otherMonth) {
        showCaptions();
        DispCalender(nYear, nMonth);
    }
    NowDayCheck();
    emit dayReached();
    if (otherMonth)
        readMarks();
}

QString MonthView::cellName(int index) const
{
    // The facts the cell is drawn from: its holiday, today's mark and its entries.
    const DayFacts facts = factsOfCell(index);
    DayCellFacts cell;
    cell.date = {nYear, nMonth, lblDay[index]->text().toInt()};
    cell.today = facts.today;
    cell.marked = isHighlighted(dayCheck.value(), index, lblDay[index]->text());
    cell.holiday = facts.holiday;
    cell.entries = facts.entries;
    return dayCellName(cell);
}

void MonthView::tellSelectedDay(int entries)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != m_context.window())
        return;
    const QString line = dayAnnouncement(selectedDate(), entries, nYear != m_toldYear);
    m_toldYear = nYear;
    if (focus == dayGrid)
        dayGrid->tell(line);
    else
        announce(focus, line);
}

void MonthView::lblDayReleased(int index, Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        emit cellChosen();
        emit leavingDay();
        nDay = dayOfCell(lblDay[index]->text(), nDay);
        NowDayCheck();
        emit dayReached();
    } else if (button == Qt::RightButton) {
        lNomber = static_cast<qint16>(index);
        DayMarks toggled = dayCheck.value();
        if (!toggleMark(toggled, lNomber, lblDay[lNomber]->text()))
            return;
        if (!dayCheck.wasRead()) {
            m_context.reportFileFailure(msg::kUnreadMarksUnchangeable, dayCheck.readStatus().path(),
                                        dayCheck.readStatus().reason());
            return;
        }
        dayCheck.value() = toggled;
        if (!saveMarksOfMonth())
            dayCheck.revert();
        refreshMarks();
        dayGrid->tellCellChanged(lNomber);
    }
}

void MonthView::readMarks()
{
    dayCheck.load([this](DayMarks& marks) {
        return loadMarks(m_context.files(), m_context.programDir(), nYear, nMonth, marks);
    });
    m_context.reportReadFailure(msg::kMarksReadFailed, dayCheck.readStatus());
    refreshMarks();
}

void MonthView::writeMarks()
{
    saveMarksOfMonth();
}

// Marks left as they were read are on disk already (a short or missing file reads
// as unmarked): only changed marks cost a write.
bool MonthView::saveMarksOfMonth()
{
    const records::Status status = dayCheck.saveIfChanged([this](const DayMarks& marks) {
        return saveMarks(m_context.files(), m_context.programDir(), nYear, nMonth, marks);
    });
    if (!status)
        m_context.reportFileFailure(msg::kMarksSaveFailed, status.path(), status.reason());
    return status.ok();
}

// An opaque cell shows the cyan of its palette; a transparent one the background.
void MonthView::refreshMarks()
{
    for (int i = 0; i < kGridCells; ++i)
        lblDay[i]->setAutoFillBackground(isHighlighted(dayCheck.value(), i, lblDay[i]->text()));
}
