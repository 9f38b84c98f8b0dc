// Travel in the main window, timed in process: a day change (a left click on a
// day cell: the day left is saved, the day reached is read, the list rebuilt,
// the grid and the marker redrawn) and a month change (a release on bt2: the day
// and the month's marks saved, the grid redrawn, the day and the marks of the
// month reached read). Each change is one iteration, so the median of the
// repetitions is the median of single changes. The window runs on the offscreen
// platform and paints into its backing store: the events that follow a click,
// paints included, are handled inside the timed region, and the paint events
// per change are reported as a counter so that a change that drew nothing shows.
//
// Both days (and both months) that a benchmark moves between hold the same day
// file: an ordinary day or the largest day the format allows. Both months also
// hold what a month of use holds besides: entries on eight more days and eight
// visited days left empty, so that a month change finds the days with entries
// for their dots (most from the files' sizes, the entry days decoded). One window per
// benchmark serves all its repetitions, so each change is one of a running
// program, not the first of a new window.

#include "WindowFixture.h"

#include "widgets/ClickLabel.h"
#include "widgets/DayCell.h"
#include "widgets/HotArea.h"
#include "bench/DayFixtures.h"
#include "schedule/MonthEntries.h"

#include <QApplication>
#include <QTest>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>

namespace {

const QDateTime kStart(QDate(2026, 6, 15), QTime(8, 0));
constexpr int kFirstDay = 10;
constexpr int kSecondDay = 11;
constexpr std::array<int, 8> kOtherEntryDays{2, 5, 8, 13, 17, 22, 26, 29};
constexpr std::array<int, 8> kEmptyVisitedDays{3, 4, 12, 16, 19, 23, 24, 30};

enum Shape { Ordinary, Largest };

// Counts the paint events that reach any widget, to show that redraws ran.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct TravelFixture {
    explicit TravelFixture(Shape shape) : harness(dir.path(), kStart)
    {
        const DayRecord day = shape == Ordinary ? ordinaryDay() : largestDay();
        const QDate start = kStart.date();
        for (const QDate d : {start, start.addMonths(1), QDate(start.year(), start.month(), kFirstDay),
                              QDate(start.year(), start.month(), kSecondDay)})
            saveDay(harness.files, dir.path(), {d.year(), d.month(), d.day()}, day);
        for (const QDate month : {start, start.addMonths(1)}) {
            for (int d : kOtherEntryDays)
                saveDay(harness.files, dir.path(), {month.year(), month.month(), d}, ordinaryDay(d));
            for (int d : kEmptyVisitedDays)
                saveDay(harness.files, dir.path(), {month.year(), month.month(), d}, DayRecord());
        }
        // A running program's days were written long before they are shown
        // again: wait until their files count as settled, as the window keeps
        // the counts of settled files only (schedule/MonthEntries.h).
        QThread::msleep(static_cast<unsigned long>(MonthEntryCounter::kSettledNs / 1'000'000 + 100));
        MainForm& form = harness.load();
        settle();
        qApp->installEventFilter(&counter);
        firstCell = form.monthView().lblDay[cellOfDay(form, kFirstDay)];
        secondCell = form.monthView().lblDay[cellOfDay(form, kSecondDay)];
    }
    ~TravelFixture() { qApp->removeEventFilter(&counter); }

    // The cells that show an entry dot: the month change found the entry days.
    int dotCells() const
    {
        int n = 0;
        for (const DayCell* cell : harness.form->monthView().lblDay)
            n += cell->hasEntryDot();
        return n;
    }

    // Handles what the last input left to do: posted events, paints among them.
    static void settle() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    ProgramDir dir;
    FormHarness harness;
    PaintCounter counter;
    ClickLabel* firstCell = nullptr;
    ClickLabel* secondCell = nullptr;
    bool atFirst = false; // day change: whether the first day is selected
    bool forward = false; // month change: whether the last change went forward
};

// The windows of the benchmarks, kept for all their repetitions; they go before
// the application does.
std::map<std::pair<std::string, Shape>, std::unique_ptr<TravelFixture>>& fixtures()
{
    static std::map<std::pair<std::string, Shape>, std::unique_ptr<TravelFixture>> all;
    return all;
}

TravelFixture& fixtureFor(const char* benchmark, Shape shape)
{
    std::unique_ptr<TravelFixture>& f = fixtures()[{benchmark, shape}];
    if (!f)
        f = std::make_unique<TravelFixture>(shape);
    return *f;
}

// The day left changed since it was read, as after adding an entry: its save
// writes the file. Unchanged, the save has nothing to write.
void editDay(MainForm& form)
{
    QString& heading = MainFormProbe::unsavedDay(form).title[0];
    heading = heading.endsWith(QLatin1Char('*')) ? heading.chopped(1) : heading + QLatin1Char('*');
}

void dayChange(benchmark::State& state)
{
    TravelFixture& fixture = fixtureFor(state.range(1) ? "dayChangeEdited" : "dayChange",
                                        static_cast<Shape>(state.range(0)));
    fixture.counter.paints = 0;
    for (auto _ : state) {
        if (state.range(1)) {
            state.PauseTiming();
            editDay(*fixture.harness.form);
            state.ResumeTiming();
        }
        fixture.atFirst = !fixture.atFirst;
        TravelFixture::click(fixture.atFirst ? fixture.firstCell : fixture.secondCell);
        TravelFixture::settle();
    }
    state.counters["paints"] = benchmark::Counter(fixture.counter.paints, benchmark::Counter::kAvgIterations);
    if (::state(*fixture.harness.form).nDay != (fixture.atFirst ? kFirstDay : kSecondDay))
        state.SkipWithError("the click did not select the day");
}

void monthChange(benchmark::State& state)
{
    TravelFixture& fixture = fixtureFor(state.range(1) ? "monthChangeEdited" : "monthChange",
                                        static_cast<Shape>(state.range(0)));
    MainForm& form = *fixture.harness.form;
    const qint16 startMonth = static_cast<qint16>(kStart.date().month());
    fixture.counter.paints = 0;
    for (auto _ : state) {
        if (state.range(1)) {
            state.PauseTiming();
            editDay(form);
            state.ResumeTiming();
        }
        fixture.forward = !fixture.forward;
        TravelFixture::click(form.findChild<HotArea*>(fixture.forward ? "bt2(1)" : "bt2(0)"));
        TravelFixture::settle();
    }
    state.counters["paints"] = benchmark::Counter(fixture.counter.paints, benchmark::Counter::kAvgIterations);
    state.counters["dots"] = fixture.dotCells();
    // The start month holds the two days of the day change and the start day
    // besides the other entry days; the next month only its fifteenth.
    const int entryDays = static_cast<int>(kOtherEntryDays.size()) + (fixture.forward ? 1 : 3);
    if (::state(form).nMonth != (fixture.forward ? startMonth + 1 : startMonth))
        state.SkipWithError("the button did not change the month");
    else if (fixture.dotCells() != entryDays)
        state.SkipWithError("the month's entry days are not all dotted");
}

// The part of a month change that finds the days with entries, alone: the
// stamps of the month's day files, and the headings of those that hold some.
// "kept": the window's counter, which shows the month again and reads none of
// the files unchanged since; "firstLook": a new counter each time, which reads
// every day file that holds entries, as the first look at a month does.
void monthEntryDays(benchmark::State& state)
{
    TravelFixture& fixture = fixtureFor("monthChange", Ordinary);
    const QDate month = kStart.date();
    const bool kept = state.range(0);
    MonthEntryCounter counter;
    int days = 0;
    for (auto _ : state) {
        if (!kept)
            counter = MonthEntryCounter();
        const MonthEntryCounts counts =
            counter.counts(fixture.harness.files, fixture.dir.path(), month.year(), month.month());
        days = static_cast<int>(std::count_if(counts.begin(), counts.end(), [](int n) { return n > 0; }));
        benchmark::DoNotOptimize(days);
    }
    state.counters["days"] = days;
}

void shapes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"day", "edited"})
        ->ArgsProduct({{Ordinary, Largest}, {0, 1}})
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(dayChange)->Apply(shapes);
BENCHMARK(monthChange)->Apply(shapes);
BENCHMARK(monthEntryDays)->ArgName("kept")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtures().clear();
    return 0;
}
