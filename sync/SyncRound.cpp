/*
 * Carries out one sync round between the day files and the calendar server, and turns its outcome
 * into the user's text and an exit code. runRound builds a Round for a single run; its steps share
 * the summary, the set of failed days and the flags for an incomplete or stopped round. Day stamps
 * and the server's listing become lists of changes, planSync turns those into a plan, and the plan
 * goes out as uploads, deletes and day writes. A step that fails mostly does not undo the ones
 * before it: it marks its days or the round, and the closing part of run then holds back those
 * stamps and the sync token, so that the next round meets the same changes again.
 */
#include "sync/SyncRound.h"

#include "icalendar/ReportText.h"
#include "records/RecordCodec.h"
#include "records/RecordFile.h"
#include "schedule/DayFile.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace {

// Key of the meta row with the token of the last complete round; without that row the server is
// asked for changes with an empty token.
const QString kTokenKey = QStringLiteral("token");

// Above this many changed events one calendar-query fetches them all: a
// multiget costs the server per href.
constexpr int kMultigetLimit = 100;

// The sentence shown for a failed status. An outcome with no case of its own, such as
// PreconditionFailed, gets the general text at the end with the server's message.
QString failureText(const ServerStatus& status)
{
    switch (status.outcome) {
    case ServerOutcome::Login:
        return QStringLiteral("ユーザー名かパスワードが受け付けられませんでした。同期の設定をやり直してください。");
    case ServerOutcome::Certificate:
        return QStringLiteral("サーバーの証明書が信頼したものと違います。同期の設定で確かめてください。（%1）")
            .arg(status.message);
    case ServerOutcome::CollectionGone:
        return QStringLiteral("サーバーにカレンダーが見つかりません。同期の設定でカレンダーを選び直してください。");
    case ServerOutcome::Passing:
        // With retryAfter 120 the text names 120 seconds; with 0 no wait is known and the shorter
        // text is used. The number goes in before the message, so a percent sign in the message is
        // not taken for a place to fill.
        return status.retryAfter > 0
                   ? QStringLiteral("サーバーが混んでいます（%1 秒後に再試行するよう求めています）。後でもう一度同期します。（%2）")
                         .arg(status.retryAfter)
                         .arg(status.message)
                   : QStringLiteral("サーバーにつながりませんでした。後でもう一度同期します。（%1）").arg(status.message);
    case ServerOutcome::Forbidden:
        return QStringLiteral("このカレンダーには書き込めません（読み取りだけが許されています）。ここでの追加や削除はサーバーへ送っていません。（%1）")
            .arg(status.message);
    case ServerOutcome::Full:
        return QStringLiteral("サーバーに空きがないため、送れなかった予定があります。（%1）").arg(status.message);
    default:
        return QStringLiteral("サーバーが同期を受け付けませんでした。（%1）").arg(status.message);
    }
}

// The state of one round. Its summary, failed days and flags only grow and are not reset, so an
// object serves for one run. It keeps references to what it is given, which must outlive it.
class Round {
public:
    Round(const QString& programDir, SyncStore& store, CalendarServer& server, records::FileStore& files,
          const DayStore& days, QDate today, const UploadProgress& progress, const DaySwapper& swapper)
        : m_programDir(programDir), m_store(store), m_server(server), m_files(files), m_days(days), m_today(today),
          m_progress(progress), m_swapper(swapper)
    {
    }

    RoundSummary run(bool allowDeletions)
    {
        // Comes before the links are read: a held change may carry the links of entries already
        // written into the day files, and without them the plan would take those entries for new
        // ones.
        settleHeld();
        const std::map<QDate, FileStamp> before = m_store.stamps();
        const std::map<QDate, FileStamp> now = scanDayFiles(m_programDir);
        std::set<QDate> changedDays;
        // A day counts as changed when it has no stored stamp or another one, so on a first round
        // that is every day file found.
        for (const auto& [date, stamp] : now) {
            const auto it = before.find(date);
            if (it == before.end() || !(it->second == stamp))
                changedDays.insert(date);
        }
        // Days with a stored stamp whose file has gone, which the loop above cannot meet.
        for (const auto& [date, stamp] : before)
            if (!now.count(date))
                changedDays.insert(date);

        const QString token = m_store.meta(kTokenKey);
        Listing listing = m_server.changesSince(token);
        // A refused token is given up for a listing without one, and at most once: with an empty
        // token there is nothing left to fall back on.
        if (listing.status.outcome == ServerOutcome::TokenRefused && !token.isEmpty())
            listing = m_server.changesSince(QString());
        if (!listing.status.ok())
            return failed(listing.status);
        // A full listing without members may not leave here. It means that the calendar is empty,
        // and collectChanges has to report the known events as removed.
        if (changedDays.empty() && listing.members.empty() && !listing.full) {
            // The token can move although nothing is listed; storing it keeps the next question
            // short.
            if (listing.token != token)
                m_store.setMeta(kTokenKey, listing.token);
            return m_summary;
        }

        ServerChanges changes;
        if (!collectChanges(listing, changes))
            return m_summary;

        // The links of the events that changed tell which further days to read;
        // then the links of every day read, and their events.
        std::set<QString> hrefs(changes.removed.begin(), changes.removed.end());
        for (const ChangedEvent& changed : changes.changed)
            hrefs.insert(changed.href);
        // First pass, by href only: it finds the days on which the changed events have links,
        // besides those their new contents name.
        std::set<QDate> wanted = datesConcerned(m_store.memoryFor({}, hrefs), changes);
        wanted.insert(changedDays.begin(), changedDays.end());
        // Second pass, by day and href: the plan also needs the links on those days that belong to
        // events which did not change.
        const SyncMemory memory = m_store.memoryFor(wanted, hrefs);
        std::map<QDate, ObservedDay> observed;
        for (const QDate& date : wanted)
            observed[date] = observe(date);

        SyncPlan plan = planSync(memory, observed, changes, allowDeletions);
        // Up to here nothing of the plan has been carried out, and the stamps and the token are as
        // before, so a round with deletions allowed finds the same changes again.
        if (!plan.guard.isEmpty()) {
            m_summary.result = RoundSummary::Result::NothingDone;
            m_summary.guard = plan.guard;
            return m_summary;
        }
        // What the plan put off must be listed again next time, so the token may not move on.
        m_incomplete = plan.deferred;
        m_summary.counts = plan.counts;
        m_summary.notes << plan.notes;
        if (!plan.now.empty())
            m_store.apply(plan.now);

        upload(plan);
        deleteThere(plan);
        // The days that could not be written are already in m_failedDays; the callback adds that a
        // state change was left out.
        writeDaysAndChanges(plan, [this] { m_incomplete = true; });
        // Needs the refused deletes that deleteThere collected, and runs after the day writes so
        // that it reads those days as they now are.
        bringBackChanged();

        std::map<QDate, FileStamp> renewed;
        std::vector<QDate> dropped;
        // Only days of the first plan are stamped. A day that bringBackChanged alone wrote keeps
        // its old stamp, differs from it, and is read again next time.
        for (const auto& [date, day] : observed) {
            // These days keep the stored stamp, so a change that has not been carried over still
            // shows as a difference.
            if (m_failedDays.count(date) || day.state == DayState::Unreadable)
                continue;
            const std::optional<FileStamp> stamp = stampIfStill(date);
            if (!stamp)
                continue; // changed since the round read or wrote it: the next round reads it
            // An empty stamp stands for no file. Dropping the day makes both sides agree that it
            // is absent; else the second loop at the start would report it every round.
            if (*stamp == FileStamp{})
                dropped.push_back(date);
            else
                renewed[date] = *stamp;
        }
        m_store.setStamps(renewed, dropped);
        // With the old token the server lists the same changes again. Those already taken over are
        // recognized by their etag in collectChanges, so the repetition costs little.
        if (!m_incomplete && m_failedDays.empty())
            m_store.setMeta(kTokenKey, listing.token);
        // A round stopped halfway ends here too, since stopAfter leaves a note. NothingDone is
        // kept as it is.
        if (!m_summary.notes.isEmpty() && m_summary.result == RoundSummary::Result::Done)
            m_summary.result = RoundSummary::Result::DoneWithNotes;
        return m_summary;
    }

private:
    // For failures before the plan: the round ends with this summary. After the first upload or
    // delete stopAfter is used instead, as something may have been done by then.
    RoundSummary failed(const ServerStatus& status)
    {
        m_summary.result = RoundSummary::Result::NothingDone;
        m_summary.failure = status.outcome;
        m_summary.retryAfter = status.retryAfter;
        m_summary.notes << failureText(status);
        return m_summary;
    }

    // Stops the round after a failure that concerns the whole server.
    void stopAfter(const ServerStatus& status)
    {
        // From here on uploads and deletes are skipped, with their days marked as failed, and
        // bringBackChanged fetches nothing. The day writes still go ahead, since they need no
        // server.
        m_stopped = true;
        m_incomplete = true;
        m_summary.failure = status.outcome;
        m_summary.retryAfter = status.retryAfter;
        m_summary.notes << failureText(status) + QStringLiteral("（ここまでの分は同期しました。残りは次の同期で続けます）");
    }

    // Compares the listing with the stored etags and fetches only what differs. Returns false,
    // with the summary filled in, when the fetch failed; a single body that is missing does not
    // fail the round.
    bool collectChanges(const Listing& listing, ServerChanges& changes)
    {
        QStringList hrefs;
        for (const ListedMember& member : listing.members)
            hrefs << member.href;
        // A full listing needs the etags of all stored events, as those it does not name are the
        // ones removed.
        const std::map<QString, QString> etags = m_store.etags(hrefs, listing.full);
        QStringList wanted;
        std::set<QString> listed;
        for (const ListedMember& member : listing.members) {
            if (member.removed) {
                // A removal matters only for an event the state knows. In a full listing it is
                // left to the pass below, which would otherwise add the same href a second time.
                if (!listing.full && etags.count(member.href))
                    changes.removed << member.href;
                continue;
            }
            listed.insert(member.href);
            const auto known = etags.find(member.href);
            // With "a1" stored, a listed "a1" is skipped and "a2" is fetched. This also drops the
            // echo of the round's own uploads, whose etag was stored on creation. An empty stored
            // etag proves nothing, so that event is fetched.
            if (known == etags.end() || known->second.isEmpty() || known->second != member.etag)
                wanted << member.href;
        }
        // A full listing names what exists, so a stored href missing from it has been deleted
        // there.
        if (listing.full)
            for (const auto& [href, etag] : etags)
                if (!listed.count(href))
                    changes.removed << href;
        if (wanted.isEmpty())
            return true;
        // With 100 hrefs they are asked for one by one in a multiget, with 101 the whole calendar
        // is queried. The loop below looks up only the wanted ones, so further bodies do no harm.
        const Fetched fetched = m_server.fetch(wanted, wanted.size() > kMultigetLimit);
        if (!fetched.status.ok()) {
            m_summary = failed(fetched.status);
            return false;
        }
        for (const QString& href : wanted) {
            const auto body = fetched.bodies.find(href);
            if (body == fetched.bodies.end()) {
                m_incomplete = true; // gone between the listing and the fetch: the next round sees it
                continue;
            }
            changes.changed.push_back(
                {href, body->second.etag, body->second.data, readServerEvent(body->second.data, m_today)});
        }
        return true;
    }

    // The day file's stamp now, when the file is still the one this round read
    // (the stamp taken before the read) or holds what it wrote; nullopt when
    // it changed since (the user's change, with the program open).
    std::optional<FileStamp> stampIfStill(QDate date)
    {
        // Two tests, because the round's own write moves the stamp: a day only read is compared by
        // stamp, a day written is compared by content.
        const DayDate day{date.year(), date.month(), date.day()};
        // Taken before the content is read below. A change after that read then leaves an older
        // stamp in the state, which the next round sees as a difference.
        const FileStamp now = stampOf(dayFilePathForReading(m_files, m_programDir, day));
        const auto wrote = m_written.find(date);
        if (wrote == m_written.end()) {
            const auto read = m_readStamps.find(date);
            if (read == m_readStamps.end() || !(read->second == now))
                return std::nullopt;
            return now;
        }
        DayRecord current;
        if (!m_days.read(day, current) || current != wrote->second)
            return std::nullopt;
        return now;
    }

    // Reads one day for planSync, with its state and, when it cannot be read, the reason.
    ObservedDay observe(QDate date)
    {
        ObservedDay day;
        // Taken before the read: a change after it moves the stamp. A day read
        // again later in the round keeps its first stamp, which the plans
        // before the second read went by.
        const FileStamp stamp = stampOf(dayFilePathForReading(m_files, m_programDir, {date.year(), date.month(), date.day()}));
        // emplace leaves an existing entry alone, which is what keeps the first stamp.
        m_readStamps.emplace(date, stamp);
        const records::Status status = m_days.read({date.year(), date.month(), date.day()}, day.record);
        if (!status) {
            day.state = DayState::Unreadable;
            day.reason = status.reason();
            // Nothing of a failed read may reach the plan as if it were the day's entries.
            day.record = DayRecord{};
            return day;
        }
        // The read also succeeds for a day without a file, so the empty stamp is what tells a
        // missing day from an empty one.
        if (stamp == FileStamp{})
            day.state = DayState::Missing;
        return day;
    }

    // Sends the entries one at a time and stores the link and the event after each success, so a
    // failure later in the list does not cost the earlier ones. An entry that fails puts its day
    // into m_failedDays.
    void upload(const SyncPlan& plan)
    {
        const int total = static_cast<int>(plan.uploads.size());
        int done = 0;
        for (const Upload& up : plan.uploads) {
            // The entries not sent keep their days unstamped, so the next round plans them again.
            if (m_stopped) {
                m_failedDays.insert(up.entry.date);
                continue;
            }
            QString uid = up.uid;
            // The first attempt uses the plan's uid. If that name is taken by an event that does
            // not match, the second uses a fresh uid. A name taken on the second attempt as well
            // falls through to the failure below.
            for (int attempt = 0; attempt < 2; ++attempt) {
                const QString href = m_server.memberHref(uid + QStringLiteral(".ics"));
                const QByteArray body = eventForEntry(up.entry, uid);
                QString etag;
                const ServerStatus status = m_server.create(href, body, etag);
                if (status.ok()) {
                    MemoryChange change;
                    // Row 0 is only a filler: the store gives a new link its row.
                    change.addLinks.push_back({0, up.entry, href, false});
                    change.putEvents.push_back({href, uid, etag, body, false});
                    m_store.apply(change);
                    ++m_summary.uploaded;
                    break;
                }
                if (status.outcome == ServerOutcome::PreconditionFailed && attempt == 0 &&
                    linkExisting(up, href))
                    break;
                if (status.outcome == ServerOutcome::PreconditionFailed && attempt == 0) {
                    // Another event holds that name: this entry goes up beside it.
                    uid = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@zizidoza");
                    continue;
                }
                m_failedDays.insert(up.entry.date);
                // These outcomes would meet the next entries as well, so the whole round stops.
                // Others, such as a body the server will not take, concern this entry and leave
                // only a note.
                if (status.outcome == ServerOutcome::Full || status.outcome == ServerOutcome::Passing ||
                    status.outcome == ServerOutcome::Login || status.outcome == ServerOutcome::Certificate ||
                    status.outcome == ServerOutcome::CollectionGone || status.outcome == ServerOutcome::Forbidden)
                    stopAfter(status);
                else
                    m_summary.notes << QStringLiteral("%1%2 を送れませんでした（%3）")
                                           .arg(japaneseDate(up.entry.date), reportedTitle(up.entry.texts.title),
                                                status.message);
                break;
            }
            // Counts entries dealt with, so one that was linked or refused moves it on too. The
            // entry that stopped the round is not reported.
            if (m_progress && !m_stopped)
                m_progress(++done, total);
        }
    }

    // After a PUT found `href` taken: links the entry to that event when it
    // shows the same (an earlier round's upload whose answer was lost, or
    // another folder's of the same entry).
    bool linkExisting(const Upload& up, const QString& href)
    {
        // Returning false from here on makes the caller try again under a new uid, also when the
        // fetch itself failed.
        const Fetched fetched = m_server.fetch({href}, false);
        const auto body = fetched.bodies.find(href);
        if (!fetched.status.ok() || body == fetched.bodies.end())
            return false;
        const ServerEvent event = readServerEvent(body->second.data, m_today);
        // Linking demands a writable event that gives exactly one entry, equal in what it shows.
        // An event giving two entries is not this upload, even if one of them matches.
        if (event.readOnly || event.entries.size() != 1 || !sameShown(event.entries.front(), up.entry))
            return false;
        MemoryChange change;
        change.addLinks.push_back({0, up.entry, href, false});
        // The uid, etag and body are the server's own, not those of the refused upload, so later
        // comparisons and deletes go by what is really there.
        change.putEvents.push_back({href, event.uid, body->second.etag, body->second.data, false});
        m_store.apply(change);
        ++m_summary.counts.linked;
        return true;
    }

    // Deletes the plan's events on the server, one at a time. A refusal because the event changed
    // is set aside for bringBackChanged; other failures stop the round.
    void deleteThere(const SyncPlan& plan)
    {
        for (const ServerDelete& del : plan.deletes) {
            if (m_stopped) {
                m_failedDays.insert(del.entry.date);
                continue;
            }
            // The copy is kept before the DELETE goes out, so that a round
            // killed between the two has not lost it; a DELETE refused leaves
            // a copy of an event still there, which costs nothing.
            m_store.keep(del.href, del.body, QDateTime::currentDateTimeUtc());
            // The etag ties the delete to the version the state knows; an event edited since is
            // refused instead of lost.
            const ServerStatus status = m_server.remove(del.href, del.etag);
            // An event already gone is what the delete wanted, so the state forgets it and its
            // links as well, but it is not counted as deleted by this round.
            if (status.ok() || status.outcome == ServerOutcome::NotFound) {
                MemoryChange change;
                change.dropEvents << del.href;
                m_store.apply(change);
                if (status.ok())
                    ++m_summary.deletedThere;
                continue;
            }
            if (status.outcome == ServerOutcome::PreconditionFailed) {
                // Not a failed day yet: bringBackChanged may still settle it in this round.
                m_changedThere.push_back({del.href, del.entry.date});
                continue;
            }
            m_failedDays.insert(del.entry.date);
            stopAfter(status);
        }
    }

    // The deletes the server refused (412): the event changed there after the
    // listing. The change beats the delete: its new copy is fetched and placed
    // here in this round, planned as the listing would have had it.
    void bringBackChanged()
    {
        if (m_changedThere.empty())
            return;
        QStringList hrefs;
        std::set<QString> hrefSet;
        for (const auto& [href, date] : m_changedThere) {
            hrefs << href;
            hrefSet.insert(href);
        }
        // Gives up on the refused deletes as a group: their days stay unstamped and the token
        // stays, so the next round sees both the deletion here and the change there.
        const auto unresolved = [&] {
            for (const auto& [href, date] : m_changedThere)
                m_failedDays.insert(date);
            m_incomplete = true;
        };
        // After a stop the server is not asked again.
        const Fetched fetched = m_stopped ? Fetched{} : m_server.fetch(hrefs, false);
        if (m_stopped || !fetched.status.ok()) {
            unresolved();
            return;
        }
        ServerChanges changes;
        for (const QString& href : hrefs) {
            const auto body = fetched.bodies.find(href);
            if (body == fetched.bodies.end())
                changes.removed << href; // deleted there too, meanwhile
            else
                changes.changed.push_back(
                    {href, body->second.etag, body->second.data, readServerEvent(body->second.data, m_today)});
        }
        // The state is read anew, because the first plan, the uploads and the deletes have changed
        // it since run read it.
        const std::set<QDate> dates = datesConcerned(m_store.memoryFor({}, hrefSet), changes);
        std::map<QDate, ObservedDay> days;
        for (const QDate& date : dates)
            days[date] = observe(date);
        // Deletions are allowed because the guard was already put to the round's first plan, and
        // this one covers only events whose deletes were refused.
        const SyncPlan plan = planSync(m_store.memoryFor(dates, hrefSet), days, changes, true);
        // Tested before anything of this plan is applied, so giving up here leaves the state
        // untouched.
        if (!plan.uploads.empty() || !plan.deletes.empty() || plan.deferred) {
            unresolved(); // those days are not as the state says: the next round reads them whole
            return;
        }
        m_summary.notes << plan.notes;
        // Added, not assigned: the counts of the first plan are already in the summary.
        m_summary.counts.conflictsKept += plan.counts.conflictsKept;
        m_summary.counts.addedHere += plan.counts.addedHere;
        m_summary.counts.removedHere += plan.counts.removedHere;
        if (!plan.now.empty())
            m_store.apply(plan.now);
        // If one of these days cannot be written, the days of all refused deletes are held back,
        // not only that one.
        writeDaysAndChanges(plan, unresolved);
    }

    // Writes the plan's days, then makes each state change whose days were
    // all written; `unwritten` is called for each of the others. The changes
    // are held in the state before the days are written, so that a round cut
    // off in between (killed, its program gone) leaves them for the next one:
    // else the days would hold the server's entries with no link, and the
    // next round would place them again, and send them up as entries of this
    // folder.
    template <class Unwritten>
    void writeDaysAndChanges(const SyncPlan& plan, const Unwritten& unwritten)
    {
        // The encoded form each day is to have. It is stored with the held change, so that
        // settleHeld can later tell whether the write took place.
        std::map<QDate, QByteArray> planned;
        for (const DayChange& change : plan.days)
            planned[change.date] = records::encode(change.after);
        std::vector<PendingChange> held;
        for (const ChangeAfterDays& after : plan.afterDays) {
            PendingChange pending;
            pending.change = after.change;
            // The days of a change must be among the plan's days: for another one the lookup would
            // add an empty record.
            for (const QDate& date : after.days)
                pending.days[date] = planned[date];
            // held keeps the order of plan.afterDays, one for one; the loop below pairs them by
            // index.
            held.push_back(std::move(pending));
        }
        if (!held.empty())
            m_store.hold(held);
        const std::set<QDate> written = writeDays(plan);
        // Points into held, which must not grow or shrink until settle has returned.
        std::vector<const PendingChange*> made;
        std::vector<qint64> dropped;
        for (size_t i = 0; i < held.size(); ++i) {
            const std::set<QDate>& days = plan.afterDays[i].days;
            // A change that needs 3 and 4 May is dropped when only 3 May was written. One without
            // days passes, as an empty set is included in any other. Both sets are sorted, as
            // std::includes requires.
            if (std::includes(written.begin(), written.end(), days.begin(), days.end())) {
                made.push_back(&held[i]);
                continue;
            }
            dropped.push_back(held[i].row);
            unwritten();
        }
        // Applies the made changes and clears the held rows together, the dropped ones included,
        // so nothing of this round is left for settleHeld.
        m_store.settle(made, dropped);
    }

    // The changes a round cut off after its day writes left held: made when
    // every day of theirs still is as written, else forgotten (a day not
    // written, or changed since: the round reads it as it is).
    void settleHeld()
    {
        const std::vector<PendingChange> held = m_store.pending();
        std::vector<const PendingChange*> made;
        std::vector<qint64> dropped;
        for (const PendingChange& pending : held) {
            // A change whose stored form could not be read has no days to compare and is dropped.
            bool asWritten = pending.readable;
            for (auto it = pending.days.begin(); asWritten && it != pending.days.end(); ++it) {
                DayRecord written;
                records::decode(it->second, written);
                DayRecord current;
                // One differing or unreadable day is enough to drop the change, and the loop ends
                // there. If a round died between writing 3 and 4 May, a change that needs both is
                // forgotten; 3 May still has its old stamp and is read as it stands.
                asWritten = it->first.isValid() &&
                            m_days.read({it->first.year(), it->first.month(), it->first.day()}, current) &&
                            current == written;
            }
            if (asWritten)
                made.push_back(&pending);
            else
                dropped.push_back(pending.row);
        }
        m_store.settle(made, dropped);
    }

    // The day is left as the user has it. Marking it as failed keeps its old stamp and holds the
    // token back, so the server's change is offered again.
    void changedMeanwhile(QDate date)
    {
        m_failedDays.insert(date);
        m_summary.notes << QStringLiteral("%1 は同期の間に変更されたため、次の同期で取り込みます").arg(japaneseDate(date));
    }

    // The three texts go in with one arg call, so a percent sign in the path or the reason stays
    // as it is.
    void notWritten(QDate date, const QString& path, const QString& reason)
    {
        m_failedDays.insert(date);
        m_summary.notes << QStringLiteral("%1 を書き込めませんでした（%2: %3）").arg(japaneseDate(date), path, reason);
    }

    // Returns the days that were really written; each of the plan's other days is in m_failedDays
    // with a note. The writes go to the swapper if there is one, else to m_days.
    std::set<QDate> writeDays(const SyncPlan& plan)
    {
        std::set<QDate> written;
        std::vector<DayWrite> writes;
        std::vector<DaySwap> swaps;
        for (const DayChange& change : plan.days) {
            const DayDate date{change.date.year(), change.date.month(), change.date.day()};
            DayRecord current;
            // The uploads between the plan and this point can take long, so the day is compared
            // once more with what the plan went by. One that differs is left out and the others go
            // on.
            if (!m_days.read(date, current) || current != change.before) {
                changedMeanwhile(change.date);
                continue;
            }
            writes.push_back({date, change.after});
            // Kept in step with writes; only one of the two lists is used below.
            swaps.push_back({date, change.before, change.after});
        }
        if (writes.empty())
            return written;
        if (m_swapper) {
            const std::vector<DaySwapResult> results = m_swapper(swaps);
            for (size_t i = 0; i < swaps.size(); ++i) {
                const QDate date(swaps[i].date.year, swaps[i].date.month, swaps[i].date.day);
                // A result the swapper did not give counts as Failed, the default kind, so a short
                // answer cannot pass a day off as written.
                const DaySwapResult result = i < results.size() ? results[i] : DaySwapResult{};
                if (result.kind == DaySwapResult::Kind::Written) {
                    written.insert(date);
                    // Remembered so that stampIfStill compares this day by content.
                    m_written[date] = swaps[i].after;
                } else if (result.kind == DaySwapResult::Kind::Changed) {
                    changedMeanwhile(date);
                } else {
                    notWritten(date, result.path, result.reason);
                }
            }
            return written;
        }
        // All days go out in one call, and the statuses are matched to them by position.
        const std::vector<records::Status> statuses = m_days.write(writes);
        for (size_t i = 0; i < writes.size(); ++i) {
            const QDate date(writes[i].date.year, writes[i].date.month, writes[i].date.day);
            // A missing status is taken as a failure, with an empty path and reason in the note.
            if (i < statuses.size() && statuses[i]) {
                written.insert(date);
                m_written[date] = writes[i].record;
                continue;
            }
            notWritten(date, i < statuses.size() ? statuses[i].path() : QString(),
                       i < statuses.size() ? statuses[i].reason() : QString());
        }
        return written;
    }

    const QString m_programDir;
    SyncStore& m_store;
    CalendarServer& m_server;
    records::FileStore& m_files;
    const DayStore& m_days;
    const QDate m_today;
    // Both may be empty functions and are tested before they are called.
    const UploadProgress& m_progress;
    const DaySwapper& m_swapper;
    RoundSummary m_summary;
    std::map<QDate, FileStamp> m_readStamps;  // each day's stamp as the round read it
    std::map<QDate, DayRecord> m_written;     // each day the round wrote, as written
    // Days whose stamp must not be renewed; a single one also holds back the token.
    std::set<QDate> m_failedDays;
    std::vector<std::pair<QString, QDate>> m_changedThere; // deletes refused: href and the entry's day
    // Holds back the token for work left undone, even where no day is marked as failed.
    bool m_incomplete = false;
    bool m_stopped = false;
};

} // namespace

// Looks at entries moved and links found, not at notes; text still lists the notes below the line
// that says nothing changed.
bool RoundSummary::changedNothing() const
{
    return uploaded == 0 && deletedThere == 0 && counts.linked == 0 && counts.addedHere == 0 &&
           counts.removedHere == 0;
}

// The guard's text stands alone, with no counts or notes. Otherwise one heading is chosen, and the
// notes follow it.
QString RoundSummary::text() const
{
    QStringList lines;
    if (!guard.isEmpty()) {
        lines << QStringLiteral("同期を止めました。何も変えていません。")
              << QStringLiteral("このまま同期すると、%1。").arg(guard)
              << QStringLiteral("それでよければ、削除を認めて同期し直してください（zizidoza --sync --allow-deletions）。");
        return lines.join(QLatin1Char('\n'));
    }
    if (result == Result::NothingDone) {
        lines << QStringLiteral("同期できませんでした。何も変えていません。");
    } else if (changedNothing()) {
        lines << QStringLiteral("同期しました。変わったところはありませんでした。");
    } else {
        lines << QStringLiteral("同期しました。");
        // Leaves out zero counts: with 2 uploads and nothing else, a single line follows the
        // heading.
        const auto count = [&](const QString& what, int n) {
            if (n > 0)
                lines << QStringLiteral("  %1: %2 件").arg(what).arg(n);
        };
        count(QStringLiteral("サーバーへ送った予定"), uploaded);
        count(QStringLiteral("サーバーから取り込んだ予定"), counts.addedHere);
        count(QStringLiteral("サーバーから削除した予定"), deletedThere);
        count(QStringLiteral("サーバーで削除・変更されたため、ここから除いた予定"), counts.removedHere);
        count(QStringLiteral("両方にあったため結び付けた予定"), counts.linked);
    }
    for (const QString& note : notes)
        lines << note;
    return lines.join(QLatin1Char('\n'));
}

int RoundSummary::exitCode() const
{
    switch (result) {
    case Result::Done:
        // Notes give 1 even if the result was not raised to DoneWithNotes.
        return notes.isEmpty() ? 0 : 1;
    case Result::DoneWithNotes:
        return 1;
    case Result::NothingDone:
        break;
    }
    return 2;
}

// The arguments need to live only as long as this call, since the Round that refers to them ends
// with it.
RoundSummary runRound(const QString& programDir, SyncStore& store, CalendarServer& server,
                      records::FileStore& files, const DayStore& days, QDate today, bool allowDeletions,
                      const UploadProgress& progress, const DaySwapper& swapper)
{
    return Round(programDir, store, server, files, days, today, progress, swapper).run(allowDeletions);
}
