// zizidoza-sync PROGRAM_DIR OPTIONS...: the sync commands of
// `zizidoza --sync-setup`, `--sync` and `--sync-forget`, which the program
// starts with its program directory and its own options; and those of the
// window's sync dialog, `--sync-discover` and `--answer-lines --sync-setup`
// (shellrules/SyncAnswer.h). A process of its own,
// so that the window's start-up loads no networking. The window runs its
// rounds as "zizidoza-sync PROGRAM_DIR --sync --report-to-parent": the round
// talks to it over standard output and input (sync/ParentChannel.h).

#include "records/FileStore.h"
#include "shellrules/CommandLine.h"
#include "sync/ParentChannel.h"
#include "sync/SyncCommands.h"

#include <QCoreApplication>
#include <QDate>

#include <csignal>
#include <iostream>

#include <sys/prctl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer, in the sanitized build: OpenSSL's random generators (its own
// and each thread's), made when Qt's TLS plug-in opens a connection in Qt's
// HTTP thread, are now and then still held when the process ends. They are
// OpenSSL's to free at its exit; nothing of this program allocates through it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libcrypto.so\n";
}
#endif

int main(int argc, char* argv[])
{
    // Started by the program, which holds the program directory's lock for the
    // round: this process ends with it, so that no round writes on once the
    // lock is gone (every write here is atomic, so ending at any point is safe).
    if (const QByteArray parent = qgetenv(kSyncParentVariable); !parent.isEmpty()) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent.toLongLong())
            return kSyncNothingDone; // it ended before this process got going
    }
    QCoreApplication app(argc, argv);
    QStringList arguments = commandLineArguments(argc, argv);
    // The window's own option, not the user's: taken out before the rest is read.
    const bool reportToParent = arguments.removeAll(QStringLiteral("--report-to-parent")) > 0;
    if (arguments.size() < 2) {
        printToUser(QStringLiteral("使い方: zizidoza-sync プログラムフォルダー オプション…（zizidoza --help を参照）"), true);
        return kSyncNothingDone;
    }
    const QString programDir = arguments[1];
    // The window's sync dialog asks for answers it reads (shellrules/SyncAnswer.h).
    QStringList options = arguments.mid(2);
    const bool answerLines = options.value(0) == QLatin1String("--answer-lines");
    if (answerLines)
        options.removeFirst();
    if (options.value(0) == QLatin1String("--sync-discover"))
        return runSyncDiscoverCommand(options);
    const CommandLineChoice choice =
        parseCommandLine(QStringList{QStringLiteral("zizidoza")} + options, QStringLiteral(ZIZIDOZA_VERSION));
    const std::optional<QString> password =
        choice.sync.passwordFromStdin ? readPasswordLine() : std::optional<QString>();
    records::DiskFileStore files;
    switch (choice.action) {
    case CommandLineAction::SyncSetup:
        return runSyncSetup(programDir, choice.sync, password,
                            answerLines ? SyncOutput::AnswerLines : SyncOutput::Text);
    case CommandLineAction::Sync:
        if (reportToParent) {
            ParentChannel parent(stdout, std::cin);
            return runSyncRound(programDir, choice.sync, password, files, QDate::currentDate(), &parent);
        }
        return runSyncRound(programDir, choice.sync, password, files, QDate::currentDate());
    case CommandLineAction::SyncForget:
        return runSyncForget(programDir);
    default:
        break;
    }
    if (choice.action == CommandLineAction::Refuse)
        return answerCommandLine(choice);
    printToUser(QStringLiteral("zizidoza-sync: 同期の操作ではありません"), true);
    return kSyncNothingDone;
}
