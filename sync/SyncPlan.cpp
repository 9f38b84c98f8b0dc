#include "sync/SyncPlan.h"

#include "icalendar/CalendarExport.h"
#include "icalendar/ReportText.h"
#include "schedule/EntryEditing.h"

#include <QHash>

#include <algorithm>

namespace {

QString keyOf(const EntryTexts& texts)
{
    return entryKey(texts.hour, texts.minute, texts.title, texts.content);
}

QString named(const DatedEntry& entry)
{
    return japaneseDate(entry.date) + reportedTitle(entry.texts.title);
}

// Removes the last entry of `record` holding exactly `texts`; false when there is none.
bool removeEntry(DayRecord& record, const EntryTexts& texts)
{
    int line = -1;
    int n = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (record.title[slot].isEmpty())
            continue;
        if (record.hour[slot] == texts.hour && record.minute[slot] == texts.minute &&
            record.title[slot] == texts.title && record.content[slot] == texts.content)
            line = n;
        ++n;
    }
    return line >= 0 && deleteEntry(record, line);
}

// Whether the entries of `links` show what `entries` show, each once.
bool showsSame(const std::vector<const Link*>& links, const std::vector<DatedEntry>& entries)
{
    if (links.size() != entries.size())
        return false;
    std::vector<bool> used(entries.size(), false);
    for (const Link* link : links) {
        bool found = false;
        for (size_t i = 0; i < entries.size() && !found; ++i)
            if (!used[i] && sameShown(link->entry, entries[i]))
                used[i] = found = true;
        if (!found)
            return false;
    }
    return true;
}

class Planner {
public:
    Planner(const SyncMemory& memory, const std::map<QDate, ObservedDay>& days, const ServerChanges& changes)
        : m_memory(memory), m_days(days), m_changes(changes)
    {
        for (const auto& [date, day] : days)
            if (day.state != DayState::Unreadable)
                m_work[date] = day.record;
        for (const Link& link : memory.links)
            m_byHref[link.href].push_back(&link);
    }

    SyncPlan run(bool allowDeletions)
    {
        compareDays();
        for (const ChangedEvent& changed : m_changes.changed)
            takeChanged(changed);
        for (const QString& href : m_changes.removed)
            takeRemoved(href);
        deleteOnServer();
        uploadRest();
        finishDays();
        if (!allowDeletions)
            guard();
        return std::move(m_plan);
    }

private:
    struct NewHere {
        DatedEntry entry;
        int ordinal = 0;
        bool taken = false;
    };

    void compareDays()
    {
        std::map<QDate, std::vector<const Link*>> linksOfDay;
        for (const Link& link : m_memory.links)
            linksOfDay[link.entry.date].push_back(&link);
        for (const auto& [date, day] : m_days) {
            const std::vector<const Link*>& links = linksOfDay[date];
            if (day.state == DayState::Unreadable) {
                m_plan.notes << QStringLiteral("%1 の予定は読めなかったため同期しませんでした（%2）")
                                    .arg(japaneseDate(date), day.reason);
                continue;
            }
            if (day.state == DayState::Missing) {
                for (const Link* link : links)
                    if (!link->cleared)
                        m_plan.now.clearLinks.push_back(link->row);
                continue;
            }
            // Entries of the day by key, in slot order, and the links of each key.
            QHash<QString, std::vector<EntryTexts>> held;
            QStringList order;
            for (int slot = 0; slot < kSlotCount; ++slot) {
                if (day.record.title[slot].isEmpty())
                    continue;
                const EntryTexts texts{day.record.hour[slot], day.record.minute[slot], day.record.title[slot],
                                       day.record.content[slot]};
                const QString key = keyOf(texts);
                if (!held.contains(key))
                    order << key;
                held[key].push_back(texts);
            }
            QHash<QString, std::vector<const Link*>> linked, cleared;
            for (const Link* link : links)
                (link->cleared ? cleared : linked)[keyOf(link->entry.texts)].push_back(link);
            for (auto it = linked.cbegin(); it != linked.cend(); ++it) {
                const size_t have = held.value(it.key()).size();
                for (size_t i = have; i < it.value().size(); ++i)
                    m_deletedHere.insert(it.value()[i]->row);
            }
            for (const QString& key : order) {
                const std::vector<EntryTexts>& entries = held[key];
                size_t known = linked.value(key).size();
                // An entry back as it was when its file went: its link again.
                for (const Link* link : cleared.value(key)) {
                    if (known >= entries.size())
                        break;
                    m_plan.now.restoreLinks.push_back(link->row);
                    ++known;
                }
                for (size_t i = known; i < entries.size(); ++i)
                    m_newHere.push_back({{date, entries[i]}, static_cast<int>(i), false});
            }
        }
    }

    // Whether a day can take entries now.
    DayRecord* workDay(QDate date)
    {
        const auto it = m_work.find(date);
        return it == m_work.end() ? nullptr : &it->second;
    }

    // Places `entries` of the event at `href` in their days; returns the links made.
    std::vector<Link> place(const QString& href, const std::vector<DatedEntry>& entries, std::set<QDate>& days)
    {
        std::vector<Link> made;
        for (const DatedEntry& entry : entries) {
            DayRecord* record = workDay(entry.date);
            if (!record || !appendStoredEntry(*record, entry.texts.hour, entry.texts.minute, entry.texts.title,
                                              entry.texts.content)) {
                ++m_plan.counts.unplaced;
                m_plan.notes << QStringLiteral("%1: この日には入らないため、サーバーにだけあります")
                                    .arg(named(entry));
                continue;
            }
            ++m_plan.counts.addedHere;
            days.insert(entry.date);
            made.push_back({0, entry, href, false});
        }
        return made;
    }

    static KnownEvent knownOf(const ChangedEvent& changed)
    {
        return {changed.href, changed.event.uid, changed.etag, changed.body, changed.event.readOnly};
    }

    void noteEvent(const ChangedEvent& changed)
    {
        for (const QString& note : changed.event.notes)
            m_plan.notes << QStringLiteral("サーバーの予定 %1: %2")
                                .arg(changed.event.entries.empty() ? reportedTitle(changed.event.uid)
                                                                   : named(changed.event.entries.front()),
                                     note);
    }

    void takeChanged(const ChangedEvent& changed)
    {
        if (!changed.event.unreadable.isEmpty()) {
            m_plan.notes << QStringLiteral("サーバーの %1 は読めないため表示しません（%2）")
                                .arg(changed.href, changed.event.unreadable);
            return;
        }
        const auto known = m_byHref.find(changed.href);
        if (known == m_byHref.end() || known->second.empty()) {
            takeNew(changed);
            return;
        }
        const std::vector<const Link*>& links = known->second;
        if (touchesUnreadable(links, changed.event.entries))
            return;
        if (showsSame(links, changed.event.entries)) {
            m_plan.now.putEvents.push_back(knownOf(changed)); // rewritten there, the same to a day
            m_listed[changed.href] = &changed;
            return;
        }
        noteEvent(changed);
        NewHere* alike = changedAlikeHere(links, changed.event);
        ChangeAfterDays after;
        for (const Link* link : links) {
            after.change.dropLinks.push_back(link->row);
            if (link->cleared)
                continue;
            if (alike && m_deletedHere.erase(link->row))
                continue;
            if (m_deletedHere.erase(link->row)) {
                ++m_plan.counts.conflictsKept;
                m_plan.notes << QStringLiteral("%1: ここで削除され、サーバーで変更されていたため、サーバーの予定を残しました")
                                    .arg(named(link->entry));
                continue;
            }
            if (DayRecord* record = workDay(link->entry.date); record && removeEntry(*record, link->entry.texts)) {
                after.days.insert(link->entry.date);
                ++m_plan.counts.removedHere;
            }
        }
        if (alike) {
            alike->taken = true;
            ++m_plan.counts.linked;
            after.change.addLinks.push_back({0, alike->entry, changed.href, false});
        } else {
            after.change.addLinks = place(changed.href, changed.event.entries, after.days);
        }
        after.change.putEvents.push_back(knownOf(changed));
        m_plan.afterDays.push_back(std::move(after));
    }

    // The same change made on both sides: the event's entry gone here (its
    // link deleted here) and an entry added here that shows what the event
    // now shows. That entry is the event, linked; placing the event and
    // sending the entry up would double it on both sides. Read-only events
    // are never linked to an entry made here.
    NewHere* changedAlikeHere(const std::vector<const Link*>& links, const ServerEvent& event)
    {
        if (event.readOnly || event.entries.size() != 1 ||
            std::none_of(links.begin(), links.end(), [&](const Link* link) { return m_deletedHere.count(link->row) > 0; }))
            return nullptr;
        for (NewHere& here : m_newHere)
            if (!here.taken && sameShown(here.entry, event.entries.front()))
                return &here;
        return nullptr;
    }

    // Whether a change concerns a day that could not be read: then it waits,
    // whole, for a round that can read it.
    bool touchesUnreadable(const std::vector<const Link*>& links, const std::vector<DatedEntry>& entries)
    {
        bool unreadable = false;
        for (const Link* link : links)
            unreadable = unreadable || (!link->cleared && !workDay(link->entry.date));
        for (const DatedEntry& entry : entries) {
            const auto day = m_days.find(entry.date);
            unreadable = unreadable || (day != m_days.end() && day->second.state == DayState::Unreadable);
        }
        if (unreadable)
            m_plan.deferred = true;
        return unreadable;
    }

    void takeNew(const ChangedEvent& changed)
    {
        const ServerEvent& event = changed.event;
        if (touchesUnreadable({}, event.entries))
            return;
        if (!event.readOnly && event.entries.size() == 1) {
            const DatedEntry& there = event.entries.front();
            NewHere* match = nullptr;
            // Shown the same, whatever the UID (another program's copy); of those,
            // the one whose UID it bears. The same UID showing otherwise is an
            // event changed there: both stay.
            for (NewHere& here : m_newHere)
                if (!here.taken && sameShown(here.entry, there)) {
                    match = &here;
                    if (uidOfEntry(here.entry, here.ordinal) == event.uid)
                        break;
                }
            if (match) {
                match->taken = true;
                ++m_plan.counts.linked;
                m_plan.now.addLinks.push_back({0, match->entry, changed.href, false});
                m_plan.now.putEvents.push_back(knownOf(changed));
                return;
            }
        }
        noteEvent(changed);
        ChangeAfterDays after;
        after.change.addLinks = place(changed.href, event.entries, after.days);
        after.change.putEvents.push_back(knownOf(changed));
        if (after.days.empty())
            m_plan.now.putEvents.push_back(knownOf(changed));
        else
            m_plan.afterDays.push_back(std::move(after));
    }

    void takeRemoved(const QString& href)
    {
        const auto known = m_byHref.find(href);
        if (known == m_byHref.end()) {
            if (m_memory.events.count(href))
                m_plan.now.dropEvents << href;
            return;
        }
        if (touchesUnreadable(known->second, {}))
            return;
        ChangeAfterDays after;
        for (const Link* link : known->second) {
            after.change.dropLinks.push_back(link->row);
            if (link->cleared || m_deletedHere.erase(link->row))
                continue;
            if (DayRecord* record = workDay(link->entry.date); record && removeEntry(*record, link->entry.texts)) {
                after.days.insert(link->entry.date);
                ++m_plan.counts.removedHere;
                ++m_removedHereByServer;
            }
        }
        after.change.dropEvents << href;
        m_plan.afterDays.push_back(std::move(after));
    }

    void deleteOnServer()
    {
        for (const Link& link : m_memory.links) {
            if (!m_deletedHere.count(link.row))
                continue;
            const auto event = m_memory.events.find(link.href);
            if (event == m_memory.events.end() || event->second.readOnly) {
                m_plan.now.clearLinks.push_back(link.row);
                m_plan.notes << QStringLiteral("%1: サーバーでは書き換えられない予定のため、サーバーからは削除しませんでした")
                                    .arg(named(link.entry));
                continue;
            }
            KnownEvent known = event->second;
            // A PUT answered without an ETag: this round's listing may bring it.
            if (const auto listed = m_listed.find(link.href); known.etag.isEmpty() && listed != m_listed.end())
                known = knownOf(*listed->second);
            if (known.etag.isEmpty()) {
                // Not without If-Match: the server's token stays, so that the
                // next round's listing names the event, with its ETag.
                m_plan.deferred = true;
                continue;
            }
            m_plan.deletes.push_back({link.row, link.entry, link.href, known.etag, known.body});
        }
    }

    void uploadRest()
    {
        for (const NewHere& here : m_newHere)
            if (!here.taken)
                m_plan.uploads.push_back({here.entry, uidOfEntry(here.entry, here.ordinal)});
    }

    // The days to write: those changed, and those a state change waits for
    // even when they end as they were (an entry taken out and put back the
    // same), since that change holds only once its days are known to be as
    // planned; writing such a day compares it first, as every day write does.
    void finishDays()
    {
        std::set<QDate> awaited;
        for (const ChangeAfterDays& after : m_plan.afterDays)
            awaited.insert(after.days.begin(), after.days.end());
        for (const auto& [date, after] : m_work) {
            const ObservedDay& day = m_days.at(date);
            if (after != day.record || awaited.count(date))
                m_plan.days.push_back({date, day.record, after});
        }
    }

    void guard()
    {
        int synced = m_memory.linkedTotal;
        if (synced < 0) {
            synced = 0;
            for (const Link& link : m_memory.links)
                if (!link.cleared)
                    ++synced;
        }
        const auto tooMany = [&](int n) { return n > kGuardFloor && n * 4 > synced; };
        const int known = m_memory.eventTotal >= 0 ? m_memory.eventTotal : static_cast<int>(m_memory.events.size());
        int remaining = known;
        for (const ChangedEvent& changed : m_changes.changed)
            if (!m_memory.events.count(changed.href))
                ++remaining;
        for (const QString& href : std::set<QString>(m_changes.removed.begin(), m_changes.removed.end()))
            if (m_memory.events.count(href))
                --remaining;
        QString why;
        if (known > 0 && remaining <= 0)
            why = QStringLiteral("サーバーのカレンダーが空になっています");
        else if (tooMany(static_cast<int>(m_plan.deletes.size())))
            why = QStringLiteral("サーバーの予定 %1 件（同期している %2 件のうち）を削除することになります")
                      .arg(m_plan.deletes.size())
                      .arg(synced);
        else if (tooMany(m_removedHereByServer))
            why = QStringLiteral("ここの予定 %1 件（同期している %2 件のうち）を削除することになります")
                      .arg(m_removedHereByServer)
                      .arg(synced);
        if (why.isEmpty())
            return;
        SyncPlan stopped;
        stopped.guard = why;
        m_plan = std::move(stopped);
    }

    const SyncMemory& m_memory;
    const std::map<QDate, ObservedDay>& m_days;
    const ServerChanges& m_changes;
    std::map<QDate, DayRecord> m_work;
    std::map<QString, std::vector<const Link*>> m_byHref;
    std::set<qint64> m_deletedHere;
    std::map<QString, const ChangedEvent*> m_listed; // events changed there only as bytes, by href
    std::vector<NewHere> m_newHere;
    int m_removedHereByServer = 0;
    SyncPlan m_plan;
};

} // namespace

QString uidOfEntry(const DatedEntry& entry, int ordinal)
{
    return entryUid(entry.date, entry.texts.hour, entry.texts.minute, entry.texts.title, entry.texts.content,
                    ordinal);
}

std::set<QDate> datesConcerned(const SyncMemory& memory, const ServerChanges& changes)
{
    std::set<QString> hrefs(changes.removed.begin(), changes.removed.end());
    std::set<QDate> dates;
    for (const ChangedEvent& changed : changes.changed) {
        hrefs.insert(changed.href);
        for (const DatedEntry& entry : changed.event.entries)
            dates.insert(entry.date);
    }
    for (const Link& link : memory.links)
        if (hrefs.count(link.href))
            dates.insert(link.entry.date);
    return dates;
}

SyncPlan planSync(const SyncMemory& memory, const std::map<QDate, ObservedDay>& days, const ServerChanges& changes,
                  bool allowDeletions)
{
    return Planner(memory, days, changes).run(allowDeletions);
}
