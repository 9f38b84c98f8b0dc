#include "app/SyncCommand.h"

#include "records/Messages.h"
#include "shellrules/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <optional>

#include <unistd.h>

namespace {

constexpr int kNothingDone = 2;

// The first line of standard input, without its line break; nullopt at its end.
// Read a byte at a time, so that nothing after it is taken from the input; with
// read(2), so that the window's executable carries no iostreams, whose set-up
// every start would pay for.
std::optional<QString> passwordLine()
{
    QByteArray line;
    char byte = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (line.isEmpty())
                return std::nullopt;
            break;
        }
        if (byte == '\n')
            break;
        line.append(byte);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// A round on a folder a program holds runs in that program, which writes the
// days it shows; this prints its summary and returns its status.
int handOverRound(SingleInstance& instance, const SyncOptions& options, const QString& programDir)
{
    SyncHandedOver round;
    round.allowDeletions = options.allowDeletions;
    if (options.passwordFromStdin) {
        round.password = passwordLine();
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
    // The sync program ends with this process, which holds the lock for it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kSyncParentVariable), QString::number(QCoreApplication::applicationPid()));
    sync.setProcessEnvironment(environment);
    sync.setProcessChannelMode(QProcess::ForwardedChannels);
    sync.setInputChannelMode(QProcess::ForwardedInputChannel);
    sync.start(program, QStringList{location.programDir} + arguments.mid(1));
    if (!sync.waitForStarted() || !sync.waitForFinished(-1) || sync.exitStatus() != QProcess::NormalExit) {
        printToUser(msg::kSyncProgramEnded.arg(sync.errorString()), true);
        return kNothingDone;
    }
    return sync.exitCode();
}
