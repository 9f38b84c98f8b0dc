#include "app/SyncCommand.h"

#include "records/Messages.h"
#include "shellrules/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <optional>

namespace {

constexpr int kNothingDone = 2;

// A round on a folder a program holds runs in that program, which writes the
// days it shows; this prints its summary and returns its status.
int handOverRound(SingleInstance& instance, const SyncOptions& options, const QString& programDir)
{
    SyncHandedOver round;
    round.allowDeletions = options.allowDeletions;
    if (options.passwordFromStdin) {
        round.password = readPasswordLine();
        if (!round.password || round.password->isEmpty())
            round.password.reset();
    }
    const Handover handover = instance.handOverSync(round);
    switch (handover.outcome) {
    case Handover::Outcome::Answered:
        printToUser(handover.answer.text, handover.answer.exitCode == kNothingDone);
        return handover.answer.exitCode;
    case Handover::Outcome::Unanswered:
        printToUser(msg::kSyncUnanswered, true);
        return kNothingDone;
    case Handover::Outcome::Unreachable:
        break;
    }
    printToUser(msg::kSyncWhileRunning.arg(QDir::toNativeSeparators(programDir)), true);
    return kNothingDone;
}

} // namespace

QString syncProgramPath(const QString& executableDir)
{
    for (const QString& path : {QDir(executableDir).filePath(QStringLiteral("zizidoza-sync")),
                                QDir(executableDir).filePath(QStringLiteral("../libexec/zizidoza/zizidoza-sync"))}) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

void endWithThisProcess(QProcess& process)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kSyncParentVariable), QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
}

int runSyncCommand(const CommandLineChoice& choice, const ProgramLocation& location, const QStringList& arguments,
                   const QString& executableDir, records::FileStore& files)
{
    const QString program = syncProgramPath(executableDir);
    if (program.isEmpty()) {
        printToUser(msg::kSyncProgramMissing.arg(executableDir), true);
        return kNothingDone;
    }
    prepareProgramDirectory(location, files);
    SingleInstance instance(location.programDir, kReachTime);
    if (choice.action == CommandLineAction::Sync && !instance.claimForCommand()) {
        if (const std::optional<LockFileProblem>& problem = instance.lockFileProblem())
            printToUser(msg::kImportLockFileUnusable.arg(QDir::toNativeSeparators(problem->path), problem->reason),
                        true);
        else
            return handOverRound(instance, choice.sync, location.programDir);
        return kNothingDone;
    }
    QProcess sync;
    // This process holds the lock for it.
    endWithThisProcess(sync);
    sync.setProcessChannelMode(QProcess::ForwardedChannels);
    sync.setInputChannelMode(QProcess::ForwardedInputChannel);
    sync.start(program, QStringList{location.programDir} + arguments.mid(1));
    if (!sync.waitForStarted() || !sync.waitForFinished(-1) || sync.exitStatus() != QProcess::NormalExit) {
        printToUser(msg::kSyncProgramEnded.arg(sync.errorString()), true);
        return kNothingDone;
    }
    return sync.exitCode();
}
