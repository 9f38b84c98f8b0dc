#include "shellrules/SyncSchedule.h"

#include "records/Messages.h"

#include <algorithm>

namespace {

// A kind of its own among the outcomes told: no success for a day.
constexpr int kToldWithoutSuccess = 100;

bool mustAct(SyncOutcome outcome)
{
    switch (outcome) {
    case SyncOutcome::Login:
    case SyncOutcome::Certificate:
    case SyncOutcome::CalendarGone:
    case SyncOutcome::Guard:
    case SyncOutcome::Failed:
        return true;
    default:
        return false;
    }
}

std::optional<qint64> earliest(std::optional<qint64> a, std::optional<qint64> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

} // namespace

void SyncSchedule::request(SyncRequest why, Ms now)
{
    switch (why) {
    case SyncRequest::Changed:
        m_changeDue = now + m_delays.afterChange.count();
        return;
    case SyncRequest::User:
        m_userWaiting = true;
        m_due = now;
        return;
    case SyncRequest::Shown:
        m_due = now;
        return;
    case SyncRequest::Account:
        accountChanged(now);
        return;
    }
}

std::optional<SyncSchedule::Ms> SyncSchedule::due() const
{
    if (m_running)
        return std::nullopt;
    if (m_userWaiting)
        return m_due;
    if (m_stopped)
        return std::nullopt;
    std::optional<Ms> next = earliest(m_due, m_changeDue);
    if (next)
        next = std::max(*next, m_holdUntil);
    return next;
}

bool SyncSchedule::startIfDue(Ms now)
{
    const std::optional<Ms> next = due();
    if (!next || *next > now)
        return false;
    m_running = true;
    m_runningForUser = m_userWaiting;
    m_userWaiting = false;
    m_due.reset();
    m_changeDue.reset();
    return true;
}

SyncDecision SyncSchedule::roundEnded(const SyncRoundEnd& end, Ms now, WallSeconds wallNow,
                                      SyncRoundCircumstances how)
{
    m_running = false;
    m_runningForUser = false;
    SyncDecision decision;
    if (end.lastSuccess > m_lastSuccess)
        m_lastSuccess = end.lastSuccess;
    if (!how.accountPresent) {
        accountForgotten();
        return decision;
    }
    const auto tellOnce = [&](int kind, const QString& text) {
        if (m_told.insert(kind).second && !how.summaryShown) {
            decision.tell = true;
            decision.text = text;
        }
    };
    const Ms periodic = now + m_delays.every.count();
    switch (end.outcome) {
    case SyncOutcome::Done:
    case SyncOutcome::Notes:
        m_failures = 0;
        m_holdUntil = 0;
        m_failingSince = 0;
        m_stopped = false;
        m_told.clear();
        m_due = earliest(m_due, periodic);
        return decision;
    case SyncOutcome::Passing:
    case SyncOutcome::Busy: {
        ++m_failures;
        const qint64 doubled = m_delays.firstRetry.count() << std::min(m_failures - 1, 20);
        const qint64 wait = std::max<qint64>(std::min<qint64>(doubled, m_delays.longestRetry.count()),
                                             qint64(end.retryAfter) * 1000);
        m_holdUntil = now + wait;
        m_due = earliest(m_due, m_holdUntil);
        if (m_failingSince == 0)
            m_failingSince = wallNow;
        const WallSeconds since = m_lastSuccess > 0 ? m_lastSuccess : m_failingSince;
        if (wallNow - since >= m_delays.withoutSuccess.count())
            tellOnce(kToldWithoutSuccess, msg::kSyncWithoutSuccess + end.summary);
        return decision;
    }
    case SyncOutcome::NoPassword:
        if (!m_passwordAsked || how.summaryShown) {
            m_passwordAsked = true;
            decision.askPassword = true;
        } else {
            m_stopped = true; // nothing to try with until the user asks
        }
        return decision;
    default:
        break;
    }
    if (end.outcome == SyncOutcome::Login && how.ownPassword) {
        m_due = earliest(m_due, periodic);
        return decision;
    }
    if (mustAct(end.outcome))
        tellOnce(int(end.outcome), end.summary);
    if (end.outcome == SyncOutcome::Login) {
        decision.forgetPassword = true;
        m_stopped = true;
        return decision;
    }
    m_failures = 0;
    m_holdUntil = 0;
    m_due = earliest(m_due, periodic);
    return decision;
}

void SyncSchedule::passwordGiven(Ms now)
{
    m_stopped = false;
    m_due = now;
}

void SyncSchedule::passwordDeclined()
{
    m_stopped = true;
}

void SyncSchedule::accountChanged(Ms now)
{
    m_told.clear();
    m_failures = 0;
    m_holdUntil = 0;
    m_failingSince = 0;
    m_stopped = false;
    m_passwordAsked = false;
    m_due = now;
}

void SyncSchedule::accountForgotten()
{
    m_told.clear();
    m_failures = 0;
    m_holdUntil = 0;
    m_failingSince = 0;
    m_stopped = true;
    m_due.reset();
    m_changeDue.reset();
}

QString syncTrayTip(SyncSchedule::WallSeconds lastSuccess, std::optional<std::pair<int, int>> progress)
{
    if (progress)
        return msg::kSyncTipProgress.arg(progress->first).arg(progress->second);
    if (lastSuccess <= 0)
        return msg::kSyncTipNever;
    return msg::kSyncTipLast.arg(
        QDateTime::fromSecsSinceEpoch(lastSuccess).toLocalTime().toString(QStringLiteral("M/d H:mm")));
}
