#pragma once
// The window's sync rounds with the calendar server. Each round is the sync
// program ("zizidoza-sync", app/SyncCommand.h) run as a child process while
// the window goes on; the window links no networking. When rounds run, what
// is told and when, is SyncSchedule's (shellrules/SyncSchedule.h); this part
// starts the rounds it asks for, and serves them (shellrules/SyncWire.h):
//
// - a round's day writes come to the window, which writes each day only if it
//   still holds what the round read (else it answers "changed", and the day
//   waits for the next round), through the day panel's store, so that the
//   shown day is reloaded and the month's entry marks follow;
// - its progress and the last successful round go to the tray tip; what the
//   user must act on goes to a message box, once;
// - without a keyring the password is asked for once per run, kept in memory
//   only and handed to the round on its standard input.
//
// Nothing of this is made before the window is painted, and nothing runs when
// the program directory has no sync account ("sync.ini").

#include "app/FormContext.h"
#include "shellrules/SyncSchedule.h"
#include "shellrules/SyncWire.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class DayPanel;
class QTimer;

class SyncRounds final : public QObject {
    Q_OBJECT
public:
    // `syncProgram`: the sync program; empty when there is none (each round then
    // tells it is missing).
    SyncRounds(FormContext& context, DayPanel& day, QString syncProgram, SyncDelays delays, QObject* parent);
    ~SyncRounds() override;

    // Whether `programDir` has a sync account: one look at a file.
    static bool accountPresent(const QString& programDir);

    // The window is on screen: the first round.
    void windowShown();
    // Entries were written (an add, a delete, an import): a round after a while.
    void entriesChanged();
    // 「今すぐ同期」: a round now (after the one running), its summary in a message box.
    void syncNow();
    // A round for a command handed over (`zizidoza --sync` with the program
    // open); `password`, when the command was given one, and `allowDeletions`
    // (past the mass-deletion guard) go to that round only. `done` gets the
    // round's end.
    void syncForCommand(const std::optional<QString>& password, bool allowDeletions,
                        std::function<void(const SyncRoundEnd&)> done);
    // The account was set up anew (the settings dialog): what was told is
    // forgotten, `passwordForThisRun`, when given, is kept in memory for the
    // run (there is no keyring), and a round starts.
    void accountChanged(const std::optional<QString>& passwordForThisRun);
    // The account was forgotten (the settings dialog's 「同期をやめる」): the
    // password kept for the run goes, and no round runs until one is asked for
    // or an account is set up again.
    void accountForgotten();

    bool running() const { return m_schedule.running(); }
    const SyncSchedule& schedule() const { return m_schedule; }

signals:
    // The tray tip's sync line changed (shellrules/SyncSchedule.h: syncTrayTip).
    void tipChanged(const QString& line);
    // A round's day writes arrived; they are applied next, in this event.
    void dayWritesArrived();
    // A round ended, after its messages were shown.
    void roundEnded(const SyncRoundEnd& end);

private:
    qint64 now() const { return m_clock.elapsed(); }
    // Starts the round due, if any, and sets the timer for the next.
    void look();
    void start();
    void readOutput();
    void finished();
    void applyWrites(const std::vector<SyncDayWrite>& writes);
    void showTip();

    FormContext& m_context;
    DayPanel& m_day;
    QString m_syncProgram;
    SyncSchedule m_schedule;
    QElapsedTimer m_clock;
    QTimer* m_timer = nullptr;
    QProcess* m_process = nullptr;
    SyncReportReader m_reader;
    std::optional<SyncRoundEnd> m_end;   // the running round's, once it told it
    std::optional<std::pair<int, int>> m_progress;
    // Keeps `password` for the run, for the account set up now; nullopt forgets it.
    void keepPassword(const std::optional<QString>& password);
    // The password kept, if it is still the account's it was kept for.
    std::optional<QString> keptPassword();

    std::optional<QString> m_password;        // for the run, asked for or set up
    QString m_passwordServer, m_passwordUser; // the account it was kept for
    std::optional<QString> m_commandPassword; // for the next round only
    bool m_ownPassword = false;               // the running round has a command's password
    bool m_commandAllowsDeletions = false;    // for the next round only
    struct Waiter {
        std::function<void(const SyncRoundEnd&)> done;
        bool command = false; // a command's, which waits without a window to answer in
    };
    std::vector<Waiter> m_waiting; // for the next round's end
    std::vector<Waiter> m_serving; // for the running round's
    bool m_applying = false;       // writing a round's days: those are no change to sync
    bool m_writesPending = false;  // a round's writes wait for a dialog to close
    quint64 m_round = 0;           // the running round's number, counted from 1
};
