#pragma once
// The main window: it builds its parts, lays their controls out from the
// layout table, wires them together, and runs the start-up and exit
// sequences. Each part owns its controls and its state:
//
//   DayPanel       the selected day's list, boxes and buttons, and `dayRec`
//   MonthView      the year and month, the day cells, `TodayM`, the marks
//   ReminderClock  `checkT`, the minutes checked, the reminders and notices
//   SettingsMenu   `sett` and `settings`
//   FavouritesMenu `Oki` and the favourite sites
//   TrayAndSkin    the tray icon, its menu `task`, and the skin shown
//
// The window itself keeps the hot areas of its frame (T, Ex, Ver), the
// background, and the moves and sizes of the window.
//
// Every control carries its name as objectName ("lblDay(5)", "bt1(0)", "sList",
// "Site(3)" ...), so tests find them with findChild or read them from the part
// that owns them.

#include "app/FormContext.h"
#include "icalendar/CalendarImport.h"
#include "shellrules/SyncWire.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CalendarTasks;
class HotArea;
class DayPanel;
class FavouritesMenu;
class MonthView;
class ReminderClock;
class SettingsMenu;
class SyncRounds;
class TrayAndSkin;

class MainForm : public QWidget {
    Q_OBJECT
public:
    explicit MainForm(MainFormSeams seams, QWidget* parent = nullptr);
    ~MainForm() override;

    // Runs the start-up sequence; the window is on screen when it returns.
    void load();

    // The writes of the exit sequence (the day, the month's marks, the settings
    // with today as the last exit), for a session that is about to end; the
    // program runs on. A day or marks unchanged since read or written are not
    // written again; the settings file always is, for its exit date.
    void writeExitRecords();

    // Brings the window forward, from the tray or the taskbar: a later start of
    // the program on the same program directory asks for this.
    void bringForward();

    // Imports the iCalendar text `ics` into the day files and what the window
    // shows: the selected day's list shows what it gained. The calendar helper
    // plans it while the window goes on; `done` gets the summary once the plan
    // is applied. For an import handed over by a command
    // (shell/SingleInstance.h); the menu's goes the same way. False, and
    // nothing done, while another import or export runs (calendarBusy()).
    bool importCalendar(const QByteArray& ics, std::function<void(const ImportSummary&)> done);
    bool calendarBusy() const;

    // Sync with the calendar server (app/SyncRounds.h, MainFormSync.cpp). The
    // account was set up anew (by the settings dialog): what was told is
    // forgotten, `passwordForThisRun` (where there is no keyring) is kept in
    // memory for the run, and a round starts.
    void accountChanged(const std::optional<QString>& passwordForThisRun);
    // A round for `zizidoza --sync` handed over (shell/SingleInstance.h),
    // with the password it was given, if any, past the mass-deletion guard
    // when `allowDeletions`; `done` gets the round's end.
    void syncForCommand(const std::optional<QString>& password, bool allowDeletions,
                        std::function<void(const SyncRoundEnd&)> done);
    // The rounds, once made (never before the window is painted, nor without
    // an account); nullptr before.
    const SyncRounds* syncRounds() const { return m_sync; }

    // The parts, for tests to read and to find their controls in.
    const DayPanel& dayPanel() const { return *m_day; }
    const MonthView& monthView() const { return *m_month; }
    const ReminderClock& reminderClock() const { return *m_reminders; }
    const SettingsMenu& settingsMenu() const { return *m_settings; }
    const FavouritesMenu& favouritesMenu() const { return *m_favourites; }
    const TrayAndSkin& trayAndSkin() const { return *m_traySkin; }

    HotArea* T = nullptr;
    HotArea* Ex = nullptr;
    HotArea* Ver = nullptr;

    // Tests change the selected day in memory only, through this probe
    // (tests/WindowFixture.h).
    friend class MainFormProbe;

signals:
    // Start-up has read every file it reads; what it does next (the notice of
    // today's entries, whose box may stay open, and the tray icon) reads none,
    // so the exit sequence may run from here on.
    void startUpFilesRead();

    // The exit sequence has written everything and the process ends next, at once.
    void ending();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The window background: a left press drags the window; a release of any
    // button snaps a compact window back to its size in the centre. Presses and
    // releases over a control are the control's.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Tray notifications (shellrules/TrayIcon.h) arrive as events of their own.
    bool event(QEvent* event) override;

private:
    // The hot areas and captions of the layout table, on the window.
    void createLaidOutControls();
    void wireParts();
    void serveTheKeyboard();

    // Start-up and exit, one step each, run in order by load() and closeEvent().
    void startUp();
    void exitSequence();

    void centre();
    void setFullPreset();
    void setCompactPreset();
    bool compactView() const;
    bool onBackground(const QPointF& position) const;

    void ensureDataDirectories();
    void applySkinInForce();        // start-up
    void applyCompactViewAtStart(); // start-up
    void FileKill();                // start-up: the previous day's file
    // Before a left click on a day cell selects the day: compact mode takes the
    // full size where the window stands.
    void enlargeForDaySelection();

    void TReleased();
    void VerReleased(); // the about box, also from VerJ

    // iCalendar export and import from the settings menu (MainFormCalendar.cpp).
    void calExportClicked();
    void calImportClicked();
    // Applies `plan` once no message or dialog is open (a handler under one may
    // go on with the day when it closes), then gives `done` the summary.
    void applyWhenIdle(const ImportPlan& plan, std::function<void(const ImportSummary&)> done);
    // The sync rounds, made at the first need.
    SyncRounds& sync();
    void wireSync();

    FormContext m_context;
    std::unique_ptr<TrayAndSkin> m_traySkin;
    std::unique_ptr<MonthView> m_month;
    std::unique_ptr<DayPanel> m_day;
    std::unique_ptr<ReminderClock> m_reminders;
    std::unique_ptr<SettingsMenu> m_settings;
    std::unique_ptr<FavouritesMenu> m_favourites;
    CalendarTasks* m_calendar = nullptr; // the calendar helper's runs, one at a time
    SyncRounds* m_sync = nullptr;
    bool m_ended = false;
};
