#include "app/SyncRounds.h"

#include "records/Messages.h"

#include "app/DayPanel.h"
#include "app/SyncCommand.h"
#include "app/SyncSetupDialog.h"
#include "records/RecordCodec.h"
#include "schedule/DayList.h"
#include "shellrules/SyncAccountFile.h"
#include "widgets/ProgramTitle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// How often day writes that came under a message or a dialog look again.
constexpr int kIdleRetryMilliseconds = 100;

DayDate dayOf(QDate date)
{
    return {date.year(), date.month(), date.day()};
}

} // namespace

SyncRounds::SyncRounds(FormContext& context, DayPanel& day, QString syncProgram, SyncDelays delays, QObject* parent)
    : QObject(parent), m_context(context), m_day(day), m_syncProgram(std::move(syncProgram)), m_schedule(delays)
{
    setObjectName(QStringLiteral("syncRounds"));
    m_clock.start();
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SyncRounds::look);
}

SyncRounds::~SyncRounds()
{
    if (!m_process)
        return;
    // Its writes come through this window: a round without it ends here
    // (every write of the sync program is atomic, so ending it anywhere is safe).
    m_process->disconnect(this);
    m_process->kill();
    m_process->waitForFinished(1000);
}

bool SyncRounds::accountPresent(const QString& programDir)
{
    return QFileInfo::exists(QDir(programDir).filePath(QString::fromLatin1(kSyncAccountFile)));
}

void SyncRounds::windowShown()
{
    m_schedule.request(SyncRequest::Shown, now());
    showTip();
    look();
}

void SyncRounds::entriesChanged()
{
    if (m_applying)
        return;
    m_schedule.request(SyncRequest::Changed, now());
    look();
}

void SyncRounds::syncNow()
{
    m_waiting.push_back({[this](const SyncRoundEnd& end) {
                             m_context.services().showMessage(m_context.window(), toStoredText(end.summary),
                                                              kProgramTitle, MessageIcon::None);
                         },
                         false});
    m_schedule.request(SyncRequest::User, now());
    look();
}

void SyncRounds::syncForCommand(const std::optional<QString>& password, bool allowDeletions,
                                std::function<void(const SyncRoundEnd&)> done)
{
    if (password)
        m_commandPassword = password;
    m_commandAllowsDeletions = m_commandAllowsDeletions || allowDeletions;
    m_waiting.push_back({std::move(done), true});
    m_schedule.request(SyncRequest::User, now());
    look();
}

void SyncRounds::accountChanged(const std::optional<QString>& passwordForThisRun)
{
    keepPassword(passwordForThisRun);
    m_schedule.accountChanged(now());
    look();
}

void SyncRounds::accountForgotten()
{
    keepPassword(std::nullopt);
    m_schedule.accountForgotten();
    emit tipChanged(QString()); // no account, no sync to tell of
    look();
}

void SyncRounds::look()
{
    if (m_schedule.startIfDue(now()))
        start();
    const std::optional<qint64> due = m_schedule.due();
    if (due)
        m_timer->start(int(std::clamp<qint64>(*due - now(), 0, 1 << 30)));
    else
        m_timer->stop();
}

void SyncRounds::start()
{
    ++m_round;
    m_serving = std::move(m_waiting);
    m_waiting.clear();
    m_end.reset();
    m_progress.reset();
    m_reader = SyncReportReader();
    const QString program = m_syncProgram;
    if (program.isEmpty()) {
        m_end = SyncRoundEnd{SyncOutcome::Failed, 2, 0, 0, msg::kSyncProgramMissing.arg(QCoreApplication::applicationDirPath())};
        QTimer::singleShot(0, this, &SyncRounds::finished);
        return;
    }
    m_ownPassword = m_commandPassword.has_value();
    const std::optional<QString> password = m_commandPassword ? m_commandPassword : keptPassword();
    m_commandPassword.reset();
    const bool allowDeletions = std::exchange(m_commandAllowsDeletions, false);
    m_process = new QProcess(this);
    // It works under this process's lock on the folder.
    endWithThisProcess(*m_process);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &SyncRounds::readOutput);
    connect(m_process, &QProcess::finished, this, &SyncRounds::finished);
    // A start that fails at once (no descriptor or process left) says so inside
    // start(): the round ends from the event loop, never inside the handler
    // that asked for it.
    connect(
        m_process, &QProcess::errorOccurred, this,
        [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finished();
        },
        Qt::QueuedConnection);
    QStringList arguments{m_context.programDir(), QStringLiteral("--sync"), QStringLiteral("--report-to-parent")};
    if (password)
        arguments << QStringLiteral("--password-stdin");
    if (allowDeletions)
        arguments << QStringLiteral("--allow-deletions");
    m_process->start(program, arguments);
    // The password goes on the sync program's standard input, never on its command line.
    if (password && m_process->state() != QProcess::NotRunning)
        m_process->write(password->toUtf8() + '\n');
    showTip();
}

void SyncRounds::readOutput()
{
    if (!m_process || m_writesPending)
        return;
    m_reader.feed(m_process->readAllStandardOutput());
    while (std::optional<SyncReportReader::Message> message = m_reader.next()) {
        switch (message->kind) {
        case SyncReportReader::Message::Kind::Progress:
            m_progress = std::make_pair(message->done, message->total);
            showTip();
            break;
        case SyncReportReader::Message::Kind::Write:
            applyWrites(message->writes);
            if (m_writesPending)
                return;
            break;
        case SyncReportReader::Message::Kind::Outcome:
            m_end = message->end;
            break;
        }
    }
    if (m_reader.broken())
        m_process->kill(); // told as a program that ended midway
}

void SyncRounds::applyWrites(const std::vector<SyncDayWrite>& writes)
{
    // A handler under a message or a dialog may go on with the shown day when
    // it closes: the writes wait, and the round with them. The sync dialog is
    // none: it runs beside the window, which it keeps from the user's edits
    // meanwhile, and its setup and 「同期をやめる」 are refused as busy for as
    // long as this round holds the folder's sync lock.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !qobject_cast<SyncSetupDialog*>(modal)) {
        m_writesPending = true;
        // They are this round's: ended meanwhile, nobody hears their answers,
        // and the next round's process must not read them as its own.
        QTimer::singleShot(kIdleRetryMilliseconds, this, [this, writes, round = m_round] {
            if (!m_process || round != m_round)
                return;
            m_writesPending = false;
            applyWrites(writes);
            if (!m_writesPending)
                readOutput();
        });
        return;
    }
    emit dayWritesArrived();
    const DayStore store = m_day.shownDayStore();
    std::vector<SyncDayAnswer> answers(writes.size());
    std::vector<DayWrite> toWrite;
    std::vector<size_t> written;
    for (size_t i = 0; i < writes.size(); ++i) {
        DayRecord before, after, current;
        records::decode(writes[i].before, before);
        records::decode(writes[i].after, after);
        const records::Status status = store.read(dayOf(writes[i].date), current);
        if (!status)
            answers[i] = {SyncDayAnswer::Kind::Failed, status.path(), status.reason()};
        else if (current != before)
            answers[i] = {SyncDayAnswer::Kind::Changed, {}, {}};
        else {
            toWrite.push_back({dayOf(writes[i].date), after});
            written.push_back(i);
        }
    }
    if (!toWrite.empty()) {
        m_applying = true;
        const std::vector<records::Status> statuses = store.write(toWrite);
        m_applying = false;
        for (size_t k = 0; k < written.size(); ++k) {
            const records::Status status = k < statuses.size() ? statuses[k] : records::Status::success();
            answers[written[k]] = status ? SyncDayAnswer{SyncDayAnswer::Kind::Written, {}, {}}
                                         : SyncDayAnswer{SyncDayAnswer::Kind::Failed, status.path(), status.reason()};
        }
    }
    QByteArray reply;
    for (const SyncDayAnswer& answer : answers)
        reply += answerLine(answer);
    m_process->write(reply);
}

void SyncRounds::finished()
{
    if (!m_schedule.running())
        return;
    QString error;
    if (m_process) {
        if (m_process->state() == QProcess::NotRunning)
            readOutput();
        error = m_process->errorString();
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
    }
    m_writesPending = false;
    const SyncRoundEnd end =
        m_end.value_or(SyncRoundEnd{SyncOutcome::Failed, 2, 0, 0, msg::kSyncProgramEnded.arg(error)});
    m_end.reset();
    m_progress.reset();
    std::vector<Waiter> serving = std::move(m_serving);
    m_serving.clear();

    const SyncDecision decision = m_schedule.roundEnded(
        end, now(), m_context.clock().now().toSecsSinceEpoch(),
        {.summaryShown = !serving.empty(),
         .ownPassword = std::exchange(m_ownPassword, false),
         .accountPresent = accountPresent(m_context.programDir())});
    showTip();
    if (decision.forgetPassword)
        keepPassword(std::nullopt);
    // A command waiting is told to give the password itself: nobody may be at the window.
    const bool commandWaits =
        std::any_of(serving.begin(), serving.end(), [](const Waiter& waiter) { return waiter.command; });
    bool declined = false;
    if (decision.askPassword && !commandWaits) {
        const std::optional<QString> password =
            m_context.services().askPassword(m_context.window(), msg::kSyncPasswordTitle, msg::kSyncPasswordPrompt);
        if (password) {
            keepPassword(password);
            m_schedule.passwordGiven(now());
            // Those waiting for this round get the next one's end, with the password.
            if (!serving.empty()) {
                m_waiting.insert(m_waiting.begin(), serving.begin(), serving.end());
                m_schedule.request(SyncRequest::User, now());
            }
            look();
            return;
        }
        m_schedule.passwordDeclined();
        declined = true;
    }
    if (decision.tell)
        m_context.services().showMessage(m_context.window(), toStoredText(decision.text), kProgramTitle,
                                         MessageIcon::None);
    // The sync program's text names the command line's option; the window's
    // user was just asked at the window.
    SyncRoundEnd declinedEnd = end;
    declinedEnd.summary = msg::kSyncPasswordDeclined;
    for (const Waiter& waiter : serving)
        waiter.done(declined && !waiter.command ? declinedEnd : end);
    emit roundEnded(end);
    look();
}

void SyncRounds::keepPassword(const std::optional<QString>& password)
{
    m_password = password;
    const std::optional<SyncAccount> account = password ? readSyncAccount(m_context.programDir()) : std::nullopt;
    m_passwordServer = account ? account->server : QString();
    m_passwordUser = account ? account->user : QString();
}

std::optional<QString> SyncRounds::keptPassword()
{
    // The account may have been set up anew meanwhile by other means (the
    // command line's setup, a setup stopped part way): another server or user
    // never gets this one. Without an account the round tells there is none.
    if (!m_password)
        return std::nullopt;
    const std::optional<SyncAccount> account = readSyncAccount(m_context.programDir());
    if (account && (account->server != m_passwordServer || account->user != m_passwordUser))
        keepPassword(std::nullopt);
    return m_password;
}

void SyncRounds::showTip()
{
    emit tipChanged(syncTrayTip(m_schedule.lastSuccess(), m_progress));
}
