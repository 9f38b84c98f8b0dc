#include "app/RunProgram.h"

#include "records/Messages.h"

#include "app/MainForm.h"
#include "app/SyncCommand.h"
#include "icalendar/CalendarImport.h"
#include "schedule/DayList.h"
#include "schedule/UnfinishedWrites.h"
#include "shell/ExitSignals.h"
#include "widgets/ProgramTitle.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>

#include <functional>

namespace {

// How often an import of a file given at start-up looks again for the window
// to be free of a message or a dialog.
constexpr int kBusyRetryMs = 200;

// The text of a file given at start-up handed to the running instance: its
// summary, or why nothing came of it.
QString handOver(SingleInstance& instance, records::FileStore& files, const QString& file, const QString& programDir)
{
    QByteArray ics;
    ImportSummary refused;
    refused.refusal = readCalendarFile(files, file, ics);
    if (refused.refused())
        return refused.text();
    const Handover handover = instance.handOverImport(ics);
    switch (handover.outcome) {
    case Handover::Outcome::Answered:
        return handover.answer.text;
    case Handover::Outcome::Unanswered:
        return msg::kImportUnanswered;
    case Handover::Outcome::Unreachable:
        break;
    }
    return msg::kImportHolderUnreachable.arg(QDir::toNativeSeparators(programDir));
}

} // namespace

int runProgram(const ProgramLocation& location, Clock& clock, Services& services, records::FileStore& files,
               const QString& calendarHelper, std::chrono::milliseconds reachTime, const QString& fileToImport)
{
    const QString& programDir = location.programDir;
    SingleInstance instance(programDir, reachTime);
    if (!instance.claim()) {
        if (const std::optional<LockFileProblem>& problem = instance.lockFileProblem()) {
            services.showMessage(nullptr,
                                 msg::kLockFileUnusable.arg(QDir::toNativeSeparators(problem->path), problem->reason),
                                 kProgramTitle, MessageIcon::None);
            return 1;
        }
        if (instance.heldElsewhere())
            services.showMessage(nullptr,
                                 msg::kDirectoryInUse.arg(QDir::toNativeSeparators(programDir)),
                                 kProgramTitle, MessageIcon::None);
        else if (!fileToImport.isEmpty())
            services.showMessage(nullptr, toStoredText(handOver(instance, files, fileToImport, programDir)),
                                 kProgramTitle, MessageIcon::None);
        return 0;
    }
    // This process holds the program directory now: no write of it is under way.
    removeUnfinishedWrites(files, programDir);
    ExitSignals exitSignals;
    MainForm form({programDir, &clock, &services, &files, location.sharedSkinDir, calendarHelper,
                   syncProgramPath(QCoreApplication::applicationDirPath()), SyncDelays{}});
    QObject::connect(&instance, &SingleInstance::activationRequested, &form, &MainForm::bringForward);
    bool loaded = false;
    // An import handed over by a command comes between events; under a message
    // or a dialog the program is inside a handler that may go on with the day
    // after it closes, so the command is told to try again.
    instance.setImportHandler([&](const QByteArray& ics, const SingleInstance::ImportReply& reply) {
        if (!loaded || QApplication::activeModalWidget()) {
            reply({msg::kImportWhileBusy, 2});
            return;
        }
        const bool started = form.importCalendar(ics, [reply](const ImportSummary& summary) {
            reply({summary.text(), summary.exitCode()});
        });
        if (!started)
            reply({msg::kImportWhileCalendarBusy, 2});
    });
    // A sync round handed over by `zizidoza --sync` runs as the window's own;
    // under a message or a dialog its day writes would wait for it to close,
    // so the command is told to try again, as an import is.
    instance.setSyncHandler([&](const SyncHandedOver& round, const SingleInstance::ImportReply& reply) {
        if (!loaded || QApplication::activeModalWidget()) {
            reply({msg::kSyncWhileBusy, 2});
            return;
        }
        form.syncForCommand(round.password, round.allowDeletions,
                            [reply](const SyncRoundEnd& end) { reply({end.summary, end.exitCode}); });
    });
    QObject::connect(&form, &MainForm::ending, &instance, &SingleInstance::release);

    // The exit writes may come once start-up has read every file it reads: not
    // before, or they would put defaults over what was never read. From then on
    // a request to end runs the exit sequence at once, also under the notice of
    // today's entries, whose box goes with the process; one that came earlier
    // (under a start-up message) runs it then.
    bool filesRead = false;
    bool endRequested = false;
    QObject::connect(&exitSignals, &ExitSignals::requested, &form, [&] {
        if (filesRead)
            form.close();
        else
            endRequested = true;
    });
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, &form, [&](QSessionManager&) {
        if (filesRead)
            form.writeExitRecords();
    });
    QObject::connect(&form, &MainForm::startUpFilesRead, &form, [&] {
        filesRead = true;
        if (endRequested)
            form.close();
    });
    form.load();
    loaded = true;
    if (!endRequested && !fileToImport.isEmpty()) {
        // From the event loop, as the menu's import runs, once no message or
        // dialog is open (the start-up notice may be) and no other import or
        // export runs; the summary comes once the calendar helper's plan is in.
        std::function<void()> importFile;
        importFile = [&] {
            if (QApplication::activeModalWidget() || form.calendarBusy()) {
                QTimer::singleShot(kBusyRetryMs, &form, importFile);
                return;
            }
            const auto tell = [&](const ImportSummary& summary) {
                services.showMessage(&form, toStoredText(summary.text()), kProgramTitle, MessageIcon::None);
            };
            QByteArray ics;
            ImportSummary refused;
            refused.refusal = readCalendarFile(files, fileToImport, ics);
            if (refused.refused())
                tell(refused);
            else if (!form.importCalendar(ics, tell))
                QTimer::singleShot(kBusyRetryMs, &form, importFile);
        };
        QTimer::singleShot(0, &form, importFile);
        return QGuiApplication::exec();
    }
    return QGuiApplication::exec();
}
