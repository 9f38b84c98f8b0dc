// The sync rules without a server or a disk: how entries and server events
// map to each other, and what a round plans from the days, the server's
// changes and the links the last round left.

#include "schedule/DayRecord.h"
#include "schedule/EntryEditing.h"
#include "sync/EventMapping.h"
#include "sync/SyncPlan.h"
#include "sync/SyncStore.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <QTest>

#include <libical/ical.h>

namespace {

// Rows for day 5 land on this date, and uidOf() always builds its UID from it. A row that pairs an
// entry with an event through uidOf() must therefore stay on day 5.
const QDate kDay(2024, 1, 5);

// "H:M title" for a timed entry, "title" for an untimed one; on `date`.
DatedEntry entryOf(const QString& row, QDate date = kDay)
{
    // The title's own spaces are put back by the join below. A lone word with a colon, such as
    // "10:30", stays an untimed title because it has no second part.
    const QStringList parts = row.split(QLatin1Char(' '));
    EntryTexts texts;
    if (parts.size() > 1 && parts[0].contains(QLatin1Char(':'))) {
        // Hour and minute stay as typed, so "09:00" gives "09" and "00" while "9:0" gives "9" and
        // "0". The rows that mix both spellings test that they count as one time.
        texts.hour = parts[0].section(QLatin1Char(':'), 0, 0);
        texts.minute = parts[0].section(QLatin1Char(':'), 1, 1);
        texts.title = parts.mid(1).join(QLatin1Char(' '));
    } else {
        texts.title = row;
    }
    return {date, texts};
}

// Day rows "D;entry;entry..." with D the day of January 2024, or "D;missing",
// "D;unreadable".
std::map<QDate, ObservedDay> daysOf(const QStringList& rows)
{
    std::map<QDate, ObservedDay> days;
    for (const QString& row : rows) {
        const QStringList parts = row.split(QLatin1Char(';'));
        const QDate date(2024, 1, parts[0].toInt());
        // The day exists as soon as its row does. "5" alone is thus a day that was read and holds
        // no entries, which is not the same as "5;missing" or a day with no row at all.
        ObservedDay& day = days[date];
        // value(1) gives an empty string for a bare "5", where an index would be out of range.
        if (parts.value(1) == QLatin1String("missing")) {
            day.state = DayState::Missing;
            continue;
        }
        if (parts.value(1) == QLatin1String("unreadable")) {
            day.state = DayState::Unreadable;
            day.reason = QStringLiteral("Permission denied");
            continue;
        }
        for (const QString& e : parts.mid(1)) {
            const DatedEntry entry = entryOf(e, date);
            // Filling the record through appendStoredEntry() puts entries in slots in row order,
            // and the expected "written" lists depend on that order.
            appendStoredEntry(day.record, entry.texts.hour, entry.texts.minute, entry.texts.title,
                              entry.texts.content);
        }
    }
    return days;
}

// Link rows "D;entry;href" (a trailing ";cleared" sets it aside, ";ro" makes
// its event read-only); each href's event has the ETag "e-" + href.
SyncMemory memoryOf(const QStringList& rows)
{
    SyncMemory memory;
    // Row ids count from 1 in list order. clearedLinkComesBack() relies on this when it expects id
    // 1.
    qint64 rowId = 0;
    for (const QString& row : rows) {
        const QStringList parts = row.split(QLatin1Char(';'));
        // The day, entry and href must all be present. The flags are searched for in the whole
        // row, so their order does not matter.
        Link link{++rowId, entryOf(parts[1], QDate(2024, 1, parts[0].toInt())), parts[2],
                  parts.contains(QLatin1String("cleared"))};
        memory.links.push_back(link);
        // Events are keyed by href, so two links with one href would share a single event, the
        // later row's. The same entry held twice therefore needs two hrefs, as a1.ics and a2.ics
        // have.
        memory.events[link.href] = {link.href, QStringLiteral("uid-") + link.href, QStringLiteral("e-") + link.href,
                                    QByteArray("BEGIN:VCALENDAR"), parts.contains(QLatin1String("ro"))};
    }
    return memory;
}

// Server rows "+href;D;entry[;uid=U][;ro]" new or changed, "-href" removed.
ServerChanges changesOf(const QStringList& rows)
{
    ServerChanges changes;
    for (const QString& row : rows) {
        if (row.startsWith(QLatin1Char('-'))) {
            changes.removed << row.mid(1);
            continue;
        }
        const QStringList parts = row.mid(1).split(QLatin1Char(';'));
        ChangedEvent changed;
        changed.href = parts[0];
        // The prefix differs from the "e-" of memoryOf(), so an event known from the last round
        // arrives with a new ETag.
        changed.etag = QStringLiteral("new-") + parts[0];
        changed.event.entries.push_back(entryOf(parts[2], QDate(2024, 1, parts[1].toInt())));
        // Unless the row gives uid=, the UID comes from the href. A match with an entry here must
        // then come from what is shown, not from the UID.
        changed.event.uid = QStringLiteral("there-") + parts[0];
        for (const QString& p : parts.mid(3)) {
            if (p.startsWith(QLatin1String("uid=")))
                changed.event.uid = p.mid(4);
            if (p == QLatin1String("ro"))
                changed.event.readOnly = true;
        }
        changes.changed.push_back(changed);
    }
    return changes;
}

// "D;title;title" of each day the plan writes, in date order.
QStringList writtenDays(const SyncPlan& plan)
{
    // A day the plan empties still gives its bare number, so "5" in an expected list means day 5
    // is written with nothing left in it. A day the plan leaves alone is absent.
    QStringList days;
    for (const DayChange& change : plan.days) {
        QStringList parts{QString::number(change.date.day())};
        for (int slot = 0; slot < kSlotCount; ++slot)
            if (!change.after.title[slot].isEmpty())
                parts << change.after.title[slot];
        days << parts.join(QLatin1Char(';'));
    }
    return days;
}

// The order is the plan's own and the lists are compared whole, so a change in the order of
// uploads fails a row even when the titles are the same.
QStringList uploadedTitles(const SyncPlan& plan)
{
    QStringList titles;
    for (const Upload& up : plan.uploads)
        titles << up.entry.texts.title;
    return titles;
}

QStringList deletedHrefs(const SyncPlan& plan)
{
    QStringList hrefs;
    for (const ServerDelete& del : plan.deletes)
        hrefs << del.href;
    return hrefs;
}

// How many links the plan ties (now and once the days are written).
int linksMade(const SyncPlan& plan)
{
    // Both phases are added up, so a row checks how many links are made but not in which phase.
    size_t n = plan.now.addLinks.size();
    for (const ChangeAfterDays& after : plan.afterDays)
        n += after.change.addLinks.size();
    return static_cast<int>(n);
}

// Gives the UID that an entry on kDay gets, so that a server row can carry the same one.
QString uidOf(const QString& row, int ordinal = 0)
{
    return uidOfEntry(entryOf(row), ordinal);
}

} // namespace

// QtTest runs the private slots in the order declared, and calls a slot once for each row of the
// slot of the same name ending in _data. The class has no members, so each test builds its own
// input; only the TZ variable set in serverEvents() outlasts its test.
class SyncPlanTest : public QObject {
    Q_OBJECT

private slots:
    void plans_data();
    void plans();
    void guardStopsEverything_data();
    void guardStopsEverything();
    void clearedLinkComesBack();
    void uploadedEventReadsBackAsTheEntry_data();
    void uploadedEventReadsBackAsTheEntry();
    void serverEvents_data();
    void serverEvents();
    void stateKeepsLinksOwnerOnly();
};

// The first three columns are the input: the last round's links, the days here, the server's
// changes. The rest is what the plan must hold. An empty "days" list does not mean empty days:
// plans() fills in the days concerned from the links, so a deletion here needs a row such as "5".
void SyncPlanTest::plans_data()
{
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<QStringList>("server");
    QTest::addColumn<QStringList>("uploads");
    QTest::addColumn<QStringList>("deletes");
    QTest::addColumn<QStringList>("written"); // days after the plan
    QTest::addColumn<int>("links_made");

    // First syncs: a union, nothing deleted, nothing doubled.
    QTest::newRow("first sync, both empty") << QStringList{} << QStringList{} << QStringList{} << QStringList{}
                                            << QStringList{} << QStringList{} << 0;
    // Uploads add nothing to links_made: two entries go up and the plan itself ties no link.
    QTest::newRow("first sync, only here") << QStringList{} << QStringList{"5;9:0 A;B"} << QStringList{}
                                           << QStringList{"A", "B"} << QStringList{} << QStringList{} << 0;
    QTest::newRow("first sync, only there")
        << QStringList{} << QStringList{} << QStringList{"+/c/x.ics;5;9:0 X", "+/c/y.ics;6;Y"} << QStringList{}
        << QStringList{} << QStringList{"5;X", "6;Y"} << 2;
    // The event has the UID the entry here would be uploaded with and shows the same, so the two
    // are linked with no upload and no write.
    QTest::newRow("first sync, same entries both sides by UID")
        << QStringList{} << QStringList{"5;9:0 A"}
        << QStringList{"+/c/a.ics;5;9:0 A;uid=" + uidOf("9:0 A")} << QStringList{} << QStringList{}
        << QStringList{} << 1;
    // The UIDs differ here, so the pair is found by date, time and title, with 09:00 equal to 9:0.
    QTest::newRow("first sync, same entry shown the same, other UID, 09 and 9 one hour")
        << QStringList{} << QStringList{"5;09:00 A"} << QStringList{"+/c/p.ics;5;9:0 A"} << QStringList{}
        << QStringList{} << QStringList{} << 1;
    // The 9:0 entry goes up and the 10:0 event comes down, so day 5 ends with two A and one new
    // link, for the event.
    QTest::newRow("first sync, same title at another time is another entry")
        << QStringList{} << QStringList{"5;9:0 A"} << QStringList{"+/c/p.ics;5;10:0 A"} << QStringList{"A"}
        << QStringList{} << QStringList{"5;A;A"} << 1;
    // Pairing is one to one: the single event takes one of the two entries, and the other is
    // uploaded.
    QTest::newRow("first sync, twice the same entry here, once there")
        << QStringList{} << QStringList{"5;9:0 A;9:0 A"} << QStringList{"+/c/p.ics;5;9:0 A"}
        << QStringList{"A"} << QStringList{} << QStringList{} << 1;
    // An equal UID alone does not pair them, since linking would hide that one side says A and the
    // other A2.
    QTest::newRow("first sync, same UID showing otherwise: both stay")
        << QStringList{} << QStringList{"5;9:0 A"} << QStringList{"+/c/a.ics;5;9:0 A2;uid=" + uidOf("9:0 A")}
        << QStringList{"A"} << QStringList{} << QStringList{"5;A;A2"} << 1;
    // The entry here could not be changed or deleted through an event that is read-only, so it
    // gets an event of its own and the day shows both.
    QTest::newRow("first sync, read-only event is shown, never linked to an entry here")
        << QStringList{} << QStringList{"5;9:0 A"} << QStringList{"+/c/r.ics;5;9:0 A;ro"} << QStringList{"A"}
        << QStringList{} << QStringList{"5;A;A"} << 1;

    // Changes here.
    QTest::newRow("added here") << QStringList{"5;9:0 A;/c/a.ics"} << QStringList{"5;9:0 A;10:0 B"}
                                << QStringList{} << QStringList{"B"} << QStringList{} << QStringList{} << 0;
    // A link whose entry is absent from a day that was read means a deletion here. B still has its
    // entry, so its event is left alone.
    QTest::newRow("deleted here") << QStringList{"5;9:0 A;/c/a.ics", "5;10:0 B;/c/b.ics"}
                                  << QStringList{"5;10:0 B"} << QStringList{} << QStringList{}
                                  << QStringList{"/c/a.ics"} << QStringList{} << 0;
    // One entry is left for two equal links. The first link keeps it, and the second link's event
    // is the one deleted.
    QTest::newRow("one of two same entries deleted here")
        << QStringList{"5;9:0 A;/c/a1.ics", "5;9:0 A;/c/a2.ics"} << QStringList{"5;9:0 A"} << QStringList{}
        << QStringList{} << QStringList{"/c/a2.ics"} << QStringList{} << 0;
    // The day was read and is empty, so both events go. This is few enough not to raise the guard.
    QTest::newRow("delete-all here") << QStringList{"5;9:0 A;/c/a.ics", "5;B;/c/b.ics"} << QStringList{"5"}
                                     << QStringList{} << QStringList{} << QStringList{"/c/a.ics", "/c/b.ics"}
                                     << QStringList{} << 0;
    // A missing file is no proof that its entries were deleted, so no event is deleted. What
    // happens to the link instead is checked in clearedLinkComesBack().
    QTest::newRow("day file gone tells nothing")
        << QStringList{"5;9:0 A;/c/a.ics"} << QStringList{"5;missing"} << QStringList{} << QStringList{}
        << QStringList{} << QStringList{} << 0;
    QTest::newRow("unreadable day tells nothing")
        << QStringList{"5;9:0 A;/c/a.ics"} << QStringList{"5;unreadable"} << QStringList{} << QStringList{}
        << QStringList{} << QStringList{} << 0;
    // The ending "waits" is part of the test data: plans() reads it from the row's name and then
    // expects the plan to be deferred.
    QTest::newRow("changed there on a day that cannot be read: waits")
        << QStringList{"5;9:0 A;/c/a.ics"} << QStringList{"5;unreadable"} << QStringList{"+/c/a.ics;5;9:0 A2"}
        << QStringList{} << QStringList{} << QStringList{} << 0;
    QTest::newRow("added there to a day that cannot be read: waits")
        << QStringList{} << QStringList{"5;unreadable"} << QStringList{"+/c/x.ics;5;X"} << QStringList{}
        << QStringList{} << QStringList{} << 0;
    // The entry is gone here, yet the plan neither deletes the event nor writes the entry back.
    QTest::newRow("read-only entry deleted here stays on the server")
        << QStringList{"5;9:0 R;/c/r.ics;ro"} << QStringList{"5"} << QStringList{} << QStringList{}
        << QStringList{} << QStringList{} << 0;

    // Changes there.
    QTest::newRow("added there") << QStringList{"5;9:0 A;/c/a.ics"} << QStringList{}
                                 << QStringList{"+/c/x.ics;5;11:0 X"} << QStringList{} << QStringList{}
                                 << QStringList{"5;A;X"} << 1;
    // The entry leaves the day along with its event, and no delete is sent for an event the server
    // has already removed.
    QTest::newRow("deleted there") << QStringList{"5;9:0 A;/c/a.ics", "5;B;/c/b.ics"} << QStringList{}
                                   << QStringList{"-/c/a.ics"} << QStringList{} << QStringList{}
                                   << QStringList{"5;B"} << 0;
    // The changed entry counts as one new link, because a link holds the entry as it was last seen
    // and that is now A2.
    QTest::newRow("changed there replaces the entry")
        << QStringList{"5;9:0 A;/c/a.ics"} << QStringList{} << QStringList{"+/c/a.ics;5;9:0 A2"} << QStringList{}
        << QStringList{} << QStringList{"5;A2"} << 1;
    // Two days are written: day 5 loses its only entry and becomes "5", day 7 gains it. Day 7 is
    // in neither the links nor the days, so plans() adds it as an empty day.
    QTest::newRow("moved there to another day")
        << QStringList{"5;9:0 A;/c/a.ics"} << QStringList{} << QStringList{"+/c/a.ics;7;9:0 A"} << QStringList{}
        << QStringList{} << QStringList{"5", "7;A"} << 1;
    // The ETag is new but 09:00 shows as 9:0 does, so the day file is not touched and the link
    // stays.
    QTest::newRow("rewritten there, shown the same: nothing to write")
        << QStringList{"5;9:0 A;/c/a.ics"} << QStringList{} << QStringList{"+/c/a.ics;5;09:00 A"}
        << QStringList{} << QStringList{} << QStringList{} << 0;
    // Thirty entries fill the day, so X gets neither a slot nor a link. The thirty entries here
    // still go up, and the plan is not deferred.
    QTest::newRow("day full: the rest stays on the server")
        << QStringList{} << QStringList{"5;" + QStringList(30, QStringLiteral("F")).join(QLatin1Char(';'))}
        << QStringList{"+/c/x.ics;5;X"} << QStringList(30, QStringLiteral("F")) << QStringList{}
        << QStringList{} << 0;

    // Both sides.
    QTest::newRow("deleted here, changed there: the change stays")
        << QStringList{"5;9:0 A;/c/a.ics"} << QStringList{"5"} << QStringList{"+/c/a.ics;5;9:0 A2"}
        << QStringList{} << QStringList{} << QStringList{"5;A2"} << 1;
    // The entry here already shows what the event now shows, so one new link joins them instead of
    // an upload and a second A2.
    QTest::newRow("changed alike on both sides: linked, not doubled")
        << QStringList{"5;9:0 A;/c/a.ics"} << QStringList{"5;9:0 A2"} << QStringList{"+/c/a.ics;5;9:0 A2"}
        << QStringList{} << QStringList{} << QStringList{} << 1;
    // A is still here, so the server's change applies to it and makes it A2. The A2 added here is
    // a separate entry and goes up as its own event.
    QTest::newRow("changed there to what was also added here, beside it: both stay")
        << QStringList{"5;9:0 A;/c/a.ics"} << QStringList{"5;9:0 A;9:0 A2"} << QStringList{"+/c/a.ics;5;9:0 A2"}
        << QStringList{"A2"} << QStringList{} << QStringList{"5;A2;A2"} << 1;
    // A is gone from here and A3 has no link, so A3 is uploaded as new and the server's A2 is
    // added after it.
    QTest::newRow("changed differently on both sides: both stay")
        << QStringList{"5;9:0 A;/c/a.ics"} << QStringList{"5;9:0 A3"} << QStringList{"+/c/a.ics;5;9:0 A2"}
        << QStringList{"A3"} << QStringList{} << QStringList{"5;A3;A2"} << 1;
    // Both sides agree already: there is no delete to send and no day to write.
    QTest::newRow("deleted on both sides")
        << QStringList{"5;9:0 A;/c/a.ics", "5;B;/c/b.ics"} << QStringList{"5;B"} << QStringList{"-/c/a.ics"}
        << QStringList{} << QStringList{} << QStringList{} << 0;
    // The entry has no link here although its event, with the entry's own UID, is on the server.
    // Matching it makes the missing link instead of a second upload.
    QTest::newRow("added here and there the same, after a lost answer")
        << QStringList{"5;B;/c/b.ics"} << QStringList{"5;B;9:0 A"}
        << QStringList{"+/c/" + uidOf("9:0 A") + ".ics;5;9:0 A;uid=" + uidOf("9:0 A")} << QStringList{}
        << QStringList{} << QStringList{} << 1;
    // A cleared link has no entry on the day, so plans() leaves day 5 empty. The server's change
    // still brings A2 back.
    QTest::newRow("gone here and changed there: brought back")
        << QStringList{"5;9:0 A;/c/a.ics;cleared"} << QStringList{} << QStringList{"+/c/a.ics;5;9:0 A2"}
        << QStringList{} << QStringList{} << QStringList{"5;A2"} << 1;
}

void SyncPlanTest::plans()
{
    QFETCH(QStringList, links);
    QFETCH(QStringList, days);
    QFETCH(QStringList, server);
    QFETCH(QStringList, uploads);
    QFETCH(QStringList, deletes);
    QFETCH(QStringList, written);
    QFETCH(int, links_made);

    const SyncMemory memory = memoryOf(links);
    const ServerChanges changes = changesOf(server);
    std::map<QDate, ObservedDay> observed = daysOf(days);
    // The round reads every day the server's changes concern; those are as the links say.
    for (const QDate& date : datesConcerned(memory, changes))
        if (!observed.count(date)) {
            // Entries are added in link order, so they take the same slots as in a day row listing
            // them that way. Cleared links are left out, since their entries are not on the day.
            ObservedDay& day = observed[date];
            for (const Link& link : memory.links)
                if (link.entry.date == date && !link.cleared)
                    appendStoredEntry(day.record, link.entry.texts.hour, link.entry.texts.minute,
                                      link.entry.texts.title, link.entry.texts.content);
        }
    // With the last argument false the guard may stop the round, so the empty guard text below
    // shows that none of these rows reaches its limit.
    const SyncPlan plan = planSync(memory, observed, changes, false);
    QCOMPARE(plan.guard, QString());
    QCOMPARE(uploadedTitles(plan), uploads);
    QCOMPARE(deletedHrefs(plan), deletes);
    QCOMPARE(writtenDays(plan), written);
    QCOMPARE(linksMade(plan), links_made);
    // A change left for later keeps the server's token where it was.
    QCOMPARE(plan.deferred, QByteArray(QTest::currentDataTag()).endsWith("waits"));
    // Every delete names the ETag the last round saw: If-Match.
    for (const ServerDelete& del : plan.deletes)
        QCOMPARE(del.etag, QStringLiteral("e-") + del.href);
}

// Up to five deletes pass whatever their share, even five of ten or three of four. Above that the
// limit is a quarter of the links: of forty, ten pass and eleven stop. Deletes on either side
// count.
void SyncPlanTest::guardStopsEverything_data()
{
    QTest::addColumn<int>("linked");
    QTest::addColumn<int>("deletedHere");
    QTest::addColumn<int>("deletedThere");
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<bool>("stops");

    QTest::newRow("a few deletes of few") << 4 << 3 << 0 << false << false;
    QTest::newRow("floor: five of ten") << 10 << 5 << 0 << false << false;
    QTest::newRow("six of ten here") << 10 << 6 << 0 << false << true;
    QTest::newRow("six of ten there") << 10 << 0 << 6 << false << true;
    QTest::newRow("a quarter of forty") << 40 << 10 << 0 << false << false;
    QTest::newRow("more than a quarter of forty") << 40 << 11 << 0 << false << true;
    // Two removals are below the floor of five, yet they leave the calendar with nothing, and that
    // stops the round by itself.
    QTest::newRow("calendar emptied") << 2 << 0 << 0 << true << true;
}

void SyncPlanTest::guardStopsEverything()
{
    QFETCH(int, linked);
    QFETCH(int, deletedHere);
    QFETCH(int, deletedThere);
    QFETCH(bool, emptied);
    QFETCH(bool, stops);

    QStringList links;
    // The leading "5" makes the day count as read even if no entry follows.
    QStringList day{QStringLiteral("5")};
    QStringList server;
    for (int i = 0; i < linked; ++i) {
        const QString href = QStringLiteral("/c/%1.ics").arg(i);
        links << QStringLiteral("5;E%1;%2").arg(i).arg(href);
        // The first deletedHere entries are absent from the day, and the next deletedThere ones
        // are removed on the server, so the two groups never overlap. With 40 linked and 10
        // deleted here, E10 to E39 remain: thirty entries, as many as one day takes. A row that
        // keeps more would not fit.
        if (i >= deletedHere)
            day << QStringLiteral("E%1").arg(i);
        if ((i >= deletedHere && i < deletedHere + deletedThere) || emptied)
            server << QLatin1Char('-') + href;
    }
    // The same input is planned twice. The second time the deletes are allowed, so the guard must
    // stay silent and the plan must be carried through.
    for (const bool allowed : {false, true}) {
        const SyncPlan plan = planSync(memoryOf(links), daysOf({day.join(QLatin1Char(';'))}), changesOf(server),
                                       allowed);
        QCOMPARE(!plan.guard.isEmpty(), stops && !allowed);
        if (!plan.guard.isEmpty()) {
            // A stopped plan is empty in every part. Uploads or link changes left in it would let
            // half a round run.
            QVERIFY(plan.uploads.empty() && plan.deletes.empty() && plan.days.empty() && plan.now.empty() &&
                    plan.afterDays.empty());
        } else {
            // Only deletions made here are sent; events the server removed need no delete, so this
            // is 0 for the rows with deletions there.
            QCOMPARE(static_cast<int>(plan.deletes.size()), deletedHere);
        }
    }
}

void SyncPlanTest::clearedLinkComesBack()
{
    // The day file went (the previous-day cleanup) and came back as it was (a
    // folder restored): its entry is linked again, not uploaded twice.
    const SyncMemory memory = memoryOf({"5;9:0 A;/c/a.ics;cleared"});
    const SyncPlan plan = planSync(memory, daysOf({"5;9:0 A"}), {}, false);
    QVERIFY(plan.uploads.empty());
    QCOMPARE(plan.now.restoreLinks, std::vector<qint64>{1});
    // The step before that: the file is missing while the link still stands. The link is set aside
    // by its row id, and neither the event nor any day is touched.
    const SyncPlan gone = planSync(memoryOf({"5;9:0 A;/c/a.ics"}), daysOf({"5;missing"}), {}, false);
    QCOMPARE(gone.now.clearLinks, std::vector<qint64>{1});
    QVERIFY(gone.deletes.empty() && gone.days.empty());
}

void SyncPlanTest::uploadedEventReadsBackAsTheEntry_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");

    // The content has a CRLF inside, which must come back as a line break of the same two
    // characters.
    QTest::newRow("timed") << "9" << "30" << "会議" << "資料\r\n二行目";
    QTest::newRow("untimed") << "" << "" << "誕生日" << "";
    QTest::newRow("leading zeros") << "09" << "05" << "朝" << "";
    // Comma, semicolon and backslash have to be escaped in iCalendar text, so they show whether
    // writing and reading undo each other. The title holds a single backslash.
    QTest::newRow("escapes") << "23" << "59" << "a,b;c\\d" << "x:y";
}

void SyncPlanTest::uploadedEventReadsBackAsTheEntry()
{
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(QString, title);
    QFETCH(QString, content);

    const DatedEntry entry{kDay, {hour, minute, title, content}};
    const QString uid = uidOfEntry(entry, 0);
    const QByteArray ics = eventForEntry(entry, uid);
    // The time is written without a time zone reference, and an end is present for untimed entries
    // too.
    QVERIFY(!ics.contains("TZID"));
    QVERIFY(ics.contains("DTEND"));
    const ServerEvent back = readServerEvent(ics, kDay);
    QCOMPARE(back.uid, uid);
    QVERIFY(!back.readOnly);
    QCOMPARE(back.entries.size(), size_t(1));
    // The comparison is by what is shown, so "09" may come back as "9". The content is compared on
    // its own below, character for character.
    QVERIFY(sameShown(back.entries.front(), entry));
    QCOMPARE(back.entries.front().texts.content, content);
}

void SyncPlanTest::serverEvents_data()
{
    QTest::addColumn<QByteArray>("vevent");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("entries"); // "YYYY-MM-DD H:M title"
    QTest::addColumn<bool>("noted");

    // The body is pasted in as it is, so every property line in it must end with its own CRLF or
    // it would run into END:VEVENT.
    const auto ev = [](const char* body) {
        return QByteArray("BEGIN:VEVENT\r\nUID:u1\r\nDTSTAMP:20240101T000000Z\r\n") + body +
               "END:VEVENT\r\n";
    };
    QTest::newRow("floating") << ev("DTSTART:20240105T093000\r\nSUMMARY:A\r\n") << false
                              << QStringList{"2024-01-05 9:30 A"} << false;
    // An all-day event has no hour or minute, so both sides of the colon are empty in the expected
    // text.
    QTest::newRow("all day") << ev("DTSTART;VALUE=DATE:20240105\r\nSUMMARY:A\r\n") << false
                             << QStringList{"2024-01-05 : A"} << false;
    // Tokyo is nine hours ahead of UTC: 23:00 on the 5th becomes 8:00 on the 6th, so the date
    // moves as well as the hour.
    QTest::newRow("utc at this machine's clock (TZ=Asia/Tokyo)")
        << ev("DTSTART:20240105T230000Z\r\nSUMMARY:A\r\n") << false << QStringList{"2024-01-06 8:0 A"} << false;
    QTest::newRow("attendees: read-only")
        << ev("DTSTART:20240105T090000\r\nSUMMARY:A\r\nORGANIZER:mailto:a@example.com\r\n"
              "ATTENDEE:mailto:b@example.com\r\n")
        << true << QStringList{"2024-01-05 9:0 A"} << false;
    // COUNT=3 includes the start, which gives the 5th, 6th and 7th as three entries from one
    // event.
    QTest::newRow("recurring: read-only, each occurrence")
        << ev("DTSTART:20240105T090000\r\nRRULE:FREQ=DAILY;COUNT=3\r\nSUMMARY:R\r\n") << true
        << QStringList{"2024-01-05 9:0 R", "2024-01-06 9:0 R", "2024-01-07 9:0 R"} << false;
    QTest::newRow("no summary") << ev("DTSTART:20240105T090000\r\n") << false
                                << QStringList{"2024-01-05 9:0 （見出しなし）"} << false;
    // The emoji has no place in code page 932 and turns into one question mark; the note records
    // that the text shown is not what the server holds.
    QTest::newRow("outside code page 932 noted") << ev("DTSTART:20240105T090000\r\nSUMMARY:😀\r\n") << false
                                                 << QStringList{"2024-01-05 9:0 ?"} << true;
    QTest::newRow("cancelled: nothing shown") << ev("DTSTART:20240105T090000\r\nSTATUS:CANCELLED\r\nSUMMARY:A\r\n")
                                              << false << QStringList{} << false;
}

void SyncPlanTest::serverEvents()
{
    QFETCH(QByteArray, vevent);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, entries);
    QFETCH(bool, noted);

    // Must be set before the event is read, as the UTC row depends on it. It stays set for the
    // tests that run afterwards.
    qputenv("TZ", "Asia/Tokyo");
    const QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n" + vevent + "END:VCALENDAR\r\n";
    const ServerEvent event = readServerEvent(ics, kDay);
    // Checked first, so that an event that cannot be parsed fails with its reason and not with a
    // puzzling difference in entries.
    QCOMPARE(event.unreadable, QString());
    QCOMPARE(event.readOnly, readOnly);
    QStringList got;
    for (const DatedEntry& entry : event.entries)
        got << QStringLiteral("%1 %2:%3 %4")
                   .arg(entry.date.toString(Qt::ISODate), entry.texts.hour, entry.texts.minute, entry.texts.title);
    QCOMPARE(got, entries);
    QCOMPARE(!event.notes.isEmpty(), noted);
}

void SyncPlanTest::stateKeepsLinksOwnerOnly()
{
    QTemporaryDir dir;
    QString error;
    {
        SyncStore store;
        QVERIFY2(store.open(dir.path(), error), qPrintable(error));
        MemoryChange change;
        // The row id is 0 because the link is not stored yet. The drop further down takes its id
        // from the memory read back.
        change.addLinks.push_back({0, entryOf("9:0 A"), QStringLiteral("/c/a.ics"), false});
        change.addLinks.push_back({0, entryOf("B"), QStringLiteral("/c/b.ics"), false});
        // The quotes belong to the ETag's value and must survive storage, because If-Match sends
        // the tag back exactly as the server gave it.
        change.putEvents.push_back({"/c/a.ics", "ua", "\"1\"", "BODY-A", false});
        change.putEvents.push_back({"/c/b.ics", "ub", "\"2\"", "BODY-B", true});
        store.apply(change);
        store.setStamps({{kDay, {10, 20, 30}}}, {});
        const QDateTime now = QDateTime::currentDateTimeUtc();
        store.keep("/c/old.ics", "OLD", now.addDays(-kTrashDays - 1));
        store.keep("/c/a.ics", "BODY-A", now);
        QCOMPARE(store.trashCount(), 1); // the copy past kTrashDays is forgotten
    }
    const QFileInfo file(dir.filePath(QString::fromLatin1(kSyncStateFile)));
    // Qt can report the owner's rights under both the Owner and the User flags, so both are masked
    // out. Any bit left over would be access for the group or others, or the right to execute.
    QCOMPARE(file.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFile::Permissions());
    // The first store went out of scope with its block, so everything checked from here on was
    // read back from the file.
    SyncStore again;
    QVERIFY(again.open(dir.path(), error));
    SyncMemory memory = again.memory();
    QCOMPARE(memory.links.size(), size_t(2));
    QCOMPARE(memory.links[0].entry, entryOf("9:0 A"));
    QVERIFY(memory.events.at("/c/b.ics").readOnly);
    QCOMPARE(memory.events.at("/c/a.ics").etag, QStringLiteral("\"1\""));
    QCOMPARE(again.stamps().at(kDay), (FileStamp{10, 20, 30}));
    MemoryChange drop;
    // Two different ways to lose a link: dropping the event of a.ics removes its link altogether,
    // while clearing b.ics's link keeps it, marked as cleared.
    drop.dropEvents << "/c/a.ics";
    drop.clearLinks.push_back(memory.links[1].row);
    again.apply(drop);
    memory = again.memory();
    QCOMPARE(memory.links.size(), size_t(1)); // the event's links go with it
    QVERIFY(memory.links[0].cleared);
    QVERIFY(SyncStore::remove(dir.path()));
    // Asks the disk anew, as the QFileInfo made earlier may still hold what it cached.
    QVERIFY(!QFile::exists(file.filePath()));
}

// No window system is needed. The moc output is included below because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(SyncPlanTest)
#include "tst_syncplan.moc"
