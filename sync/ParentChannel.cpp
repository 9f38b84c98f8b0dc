#include "sync/ParentChannel.h"

#include "records/RecordFile.h"

#include <string>

void ParentChannel::send(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
    std::fflush(m_out);
}

void ParentChannel::progress(int done, int total)
{
    send(progressLine(done, total));
}

std::vector<DaySwapResult> ParentChannel::swap(const std::vector<DaySwap>& days)
{
    std::vector<SyncDayWrite> writes;
    writes.reserve(days.size());
    for (const DaySwap& day : days)
        writes.push_back({QDate(day.date.year, day.date.month, day.date.day), records::encode(day.before),
                          records::encode(day.after)});
    send(writeMessage(writes));
    std::vector<DaySwapResult> results;
    std::string line;
    while (results.size() < days.size() && std::getline(m_in, line)) {
        const std::optional<SyncDayAnswer> answer = answerFromLine(QByteArray::fromStdString(line));
        if (!answer)
            break;
        switch (answer->kind) {
        case SyncDayAnswer::Kind::Written:
            results.push_back({DaySwapResult::Kind::Written, {}, {}});
            break;
        case SyncDayAnswer::Kind::Changed:
            results.push_back({DaySwapResult::Kind::Changed, {}, {}});
            break;
        case SyncDayAnswer::Kind::Failed:
            results.push_back({DaySwapResult::Kind::Failed, answer->path, answer->reason});
            break;
        }
    }
    while (results.size() < days.size())
        results.push_back({DaySwapResult::Kind::Failed, QString(), QStringLiteral("プログラムが答えませんでした")});
    return results;
}

void ParentChannel::finish(const SyncRoundEnd& end)
{
    send(outcomeMessage(end));
}

SyncOutcome outcomeOf(const RoundSummary& summary)
{
    if (!summary.guard.isEmpty())
        return SyncOutcome::Guard;
    switch (summary.failure) {
    case ServerOutcome::Done:
        break;
    case ServerOutcome::Passing:
        return SyncOutcome::Passing;
    case ServerOutcome::Login:
        return SyncOutcome::Login;
    case ServerOutcome::Certificate:
        return SyncOutcome::Certificate;
    case ServerOutcome::CollectionGone:
        return SyncOutcome::CalendarGone;
    default:
        // A server full (507) or refusing: told once, as what the user must see to.
        return SyncOutcome::Failed;
    }
    if (summary.result == RoundSummary::Result::NothingDone)
        return SyncOutcome::Failed;
    return summary.exitCode() == 0 ? SyncOutcome::Done : SyncOutcome::Notes;
}
