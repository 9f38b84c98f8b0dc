/*
 * Keeps the sync state of a program directory in one SQLite file: the token, the day stamps, the
 * known events with their links to entries, copies of events about to be deleted, and changes held
 * until their days are written. open must succeed before the other members are used, as they look
 * the connection up by the name the object carries. Reads hand out the whole state or a part
 * chosen by day and href. Writes to events and links go through applyChange, within a transaction
 * begun by apply or settle. A held change passes through hold, which gives it a row, and settle,
 * which applies or forgets it and deletes that row.
 */
#include "sync/SyncStore.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Run at every open; IF NOT EXISTS leaves existing tables and their data alone. For the same
// reason a column added here does not reach a file made earlier. Hour and minute are text because
// the entries carry them as text.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE IF NOT EXISTS dayfile (id INTEGER PRIMARY KEY, stamps BLOB)",
    "CREATE TABLE IF NOT EXISTS event (href TEXT PRIMARY KEY, uid TEXT, etag TEXT, body BLOB, readonly INTEGER)",
    "CREATE TABLE IF NOT EXISTS link (row INTEGER PRIMARY KEY, date TEXT, hour TEXT, minute TEXT, title TEXT, "
    "content TEXT, href TEXT, cleared INTEGER)",
    "CREATE INDEX IF NOT EXISTS link_href ON link (href)",
    "CREATE INDEX IF NOT EXISTS link_date ON link (date)",
    "CREATE TABLE IF NOT EXISTS trash (row INTEGER PRIMARY KEY, href TEXT, body BLOB, kept INTEGER)",
    "CREATE TABLE IF NOT EXISTS pending (row INTEGER PRIMARY KEY, change BLOB)",
};

// The form in the link table, such as 2024-05-03. Lookups by day compare this text, and linkOf
// parses it, so the three must agree.
QString dateText(QDate date)
{
    return date.toString(Qt::ISODate);
}

QString statePath(const QString& programDir)
{
    return QDir(programDir).filePath(QString::fromLatin1(kSyncStateFile));
}

} // namespace

// Qt keeps its connections in one list by name; a random name gives each store its own.
SyncStore::SyncStore() : m_connection(QUuid::createUuid().toString()) {}

SyncStore::~SyncStore()
{
    // False when open was not called or failed before it added the connection.
    if (QSqlDatabase::contains(m_connection)) {
        // The handle is a temporary that is gone by the end of this line. One still alive would
        // make removeDatabase warn that the connection is in use.
        QSqlDatabase::database(m_connection).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool SyncStore::open(const QString& programDir, QString& error)
{
    const QString path = statePath(programDir);
    // Made owner-only before SQLite opens it; SQLite's journal takes the same mode.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A symbolic link at this path ends here as well, since O_NOFOLLOW refuses it. The mode given
    // to open counts only for a new file, so the fchmod below sets it on one that was already
    // there.
    if (fd < 0) {
        error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    // The descriptor is closed by now, and has to be: closing any descriptor of a file drops the
    // POSIX locks the process holds on it, SQLite's included. An empty file is a valid new
    // database.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        error = QStringLiteral("%1: %2").arg(path, db.lastError().text());
        return false;
    }
    QSqlQuery q(db);
    // In milliseconds: a statement waits up to five seconds for another process's lock before it
    // fails.
    q.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
    // Each upload is its own commit; with a write-ahead log at NORMAL a commit
    // costs no flush to disk. A power cut may lose the last few, never the
    // file's consistency, and the next round links what it finds on both sides.
    q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // Stops at the first statement that fails. The connection stays registered, and the destructor
    // removes it.
    for (const char* statement : kSchema)
        if (!q.exec(QString::fromLatin1(statement))) {
            error = QStringLiteral("%1: %2").arg(path, q.lastError().text());
            return false;
        }
    return true;
}

// A missing key and a failed query both give a null string, which the round takes as having no
// token.
QString SyncStore::meta(const QString& key) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    q.addBindValue(key);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

void SyncStore::setMeta(const QString& key, const QString& value)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // The key is the primary key, so an older value is replaced and does not pile up.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)"));
    q.addBindValue(key);
    q.addBindValue(value);
    q.exec();
}

// The stamps packed: per day its Julian day, size, modification time and
// inode, four 64-bit integers, little-endian.
std::map<QDate, FileStamp> SyncStore::stamps() const
{
    std::map<QDate, FileStamp> stamps;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // Before the first setStamps there is no row; the empty map then makes the round treat each
    // day file it finds as changed.
    if (!q.exec(QStringLiteral("SELECT stamps FROM dayfile WHERE id = 1")) || !q.next())
        return stamps;
    const QByteArray packed = q.value(0).toByteArray();
    // 32 bytes per day. The loop takes whole records only: 70 bytes would give two days, and the
    // last 6 would be ignored.
    constexpr qsizetype kRecord = 4 * sizeof(qint64);
    for (qsizetype at = 0; at + kRecord <= packed.size(); at += kRecord) {
        qint64 v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = qFromLittleEndian<qint64>(packed.constData() + at + i * sizeof(qint64));
        // setStamps writes the days in date order, so the hint at the end is right and the map is
        // filled without searching.
        stamps.emplace_hint(stamps.end(), QDate::fromJulianDay(v[0]), FileStamp{v[1], v[2], v[3]});
    }
    return stamps;
}

// Reads all stamps, changes them in memory and writes them back as one value. A day in neither
// argument keeps its stamp; a day in both is dropped, as the erasing comes second.
void SyncStore::setStamps(const std::map<QDate, FileStamp>& set, const std::vector<QDate>& dropped)
{
    if (set.empty() && dropped.empty())
        return;
    std::map<QDate, FileStamp> all = stamps();
    for (const auto& [date, stamp] : set)
        all[date] = stamp;
    for (const QDate& date : dropped)
        all.erase(date);
    QByteArray packed;
    packed.reserve(static_cast<qsizetype>(all.size() * 4 * sizeof(qint64)));
    // The order of the four values must match the one stamps() reads: day, size, time, inode.
    for (const auto& [date, stamp] : all)
        for (const qint64 v : {date.toJulianDay(), stamp.size, stamp.modifiedNs, stamp.inode}) {
            char bytes[sizeof(qint64)];
            qToLittleEndian<qint64>(v, bytes);
            packed.append(bytes, sizeof bytes);
        }
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // The fixed id keeps this table at a single row.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO dayfile (id, stamps) VALUES (1, ?)"));
    q.addBindValue(packed);
    q.exec();
}

namespace {

// For example, 1200 days and 900 hrefs make 2100, and everything is read in two queries instead of
// many small ones.
constexpr int kWholeAbove = 2000; // more dates and events than this: the whole state is read
// SQLite limits how many values one statement can bind.
constexpr int kBoundPerQuery = 400;

// linkOf and eventOf read these columns by position, so a change of order here must be made there
// too.
const QString kLinkColumns = QStringLiteral("SELECT row, date, hour, minute, title, content, href, cleared FROM link");
const QString kEventColumns = QStringLiteral("SELECT href, uid, etag, body, readonly FROM event");

Link linkOf(const QSqlQuery& q)
{
    return {q.value(0).toLongLong(),
            {QDate::fromString(q.value(1).toString(), Qt::ISODate),
             {q.value(2).toString(), q.value(3).toString(), q.value(4).toString(), q.value(5).toString()}},
            q.value(6).toString(),
            q.value(7).toBool()};
}

KnownEvent eventOf(const QSqlQuery& q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toByteArray(),
            q.value(4).toBool()};
}

// Runs `select` + " WHERE column IN (...)" for `values`, a few hundred at a time.
template <class Each>
void selectIn(const QSqlDatabase& db, const QString& select, const QString& column, const QStringList& values,
              Each each)
{
    // 900 values make three queries, of 400, 400 and 100; an empty list makes none. A row can come
    // up twice if its value is listed twice in different parts, so callers collect into maps.
    for (qsizetype at = 0; at < values.size(); at += kBoundPerQuery) {
        const QStringList part = values.mid(at, kBoundPerQuery);
        QStringList marks;
        for (qsizetype i = 0; i < part.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The select and the column become part of the SQL text and must be fixed names; the
        // values are bound.
        q.prepare(QStringLiteral("%1 WHERE %2 IN (%3)").arg(select, column, marks.join(QLatin1Char(','))));
        for (const QString& value : part)
            q.addBindValue(value);
        q.exec();
        while (q.next())
            each(q);
    }
}

// Gives 0 when the query fails.
int countOf(const QSqlDatabase& db, const QString& query)
{
    QSqlQuery q(db);
    return q.exec(query) && q.next() ? q.value(0).toInt() : 0;
}

} // namespace

// The whole state, links in the order of their rows.
SyncMemory SyncStore::memory() const
{
    SyncMemory memory;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    q.exec(kLinkColumns + QStringLiteral(" ORDER BY row"));
    while (q.next())
        memory.links.push_back(linkOf(q));
    q.exec(kEventColumns);
    while (q.next()) {
        KnownEvent event = eventOf(q);
        // The href is still intact as the key: the event is moved from only inside the assignment.
        memory.events[event.href] = std::move(event);
    }
    return memory;
}

// The links on the given days or to the given hrefs, with the events they belong to. Callers must
// be ready for more than they asked for, since a large request returns everything.
SyncMemory SyncStore::memoryFor(const std::set<QDate>& dates, const std::set<QString>& hrefs) const
{
    if (dates.size() + hrefs.size() > kWholeAbove)
        return memory();
    const QSqlDatabase db = QSqlDatabase::database(m_connection);
    // Keyed by row: a link found both by its day and by its href is kept once, and the result has
    // the same order as memory().
    std::map<qint64, Link> links;
    QStringList dateTexts;
    for (const QDate& date : dates)
        dateTexts << dateText(date);
    const QStringList hrefList(hrefs.begin(), hrefs.end());
    const auto take = [&](const QSqlQuery& q) {
        const Link link = linkOf(q);
        links.emplace(link.row, link);
    };
    selectIn(db, kLinkColumns, QStringLiteral("date"), dateTexts, take);
    selectIn(db, kLinkColumns, QStringLiteral("href"), hrefList, take);
    SyncMemory memory;
    // Grows by the href of each link found, so the events behind a day's links come along even
    // when the caller did not name them.
    std::set<QString> eventHrefs = hrefs;
    for (auto& [row, link] : links) {
        eventHrefs.insert(link.href);
        memory.links.push_back(std::move(link));
    }
    selectIn(db, kEventColumns, QStringLiteral("href"), QStringList(eventHrefs.begin(), eventHrefs.end()),
             [&](const QSqlQuery& q) {
                 KnownEvent event = eventOf(q);
                 memory.events[event.href] = std::move(event);
             });
    // Counted over the whole tables, because the links and events returned here are only a part
    // and their number would not show how much is synced in all.
    memory.linkedTotal = countOf(db, QStringLiteral("SELECT COUNT(*) FROM link WHERE cleared = 0"));
    memory.eventTotal = countOf(db, QStringLiteral("SELECT COUNT(*) FROM event"));
    return memory;
}

// Only href and etag are read, not the bodies. An href the state does not know is absent from the
// result, which is how the round recognizes a new event. With `all` set, `hrefs` is ignored.
std::map<QString, QString> SyncStore::etags(const QStringList& hrefs, bool all) const
{
    std::map<QString, QString> etags;
    const QSqlDatabase db = QSqlDatabase::database(m_connection);
    const QString select = QStringLiteral("SELECT href, etag FROM event");
    const auto take = [&](const QSqlQuery& q) { etags[q.value(0).toString()] = q.value(1).toString(); };
    if (all || hrefs.size() > kWholeAbove) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(select);
        while (q.next())
            take(q);
    } else {
        selectIn(db, select, QStringLiteral("href"), hrefs, take);
    }
    return etags;
}

// One change, one transaction: an event and its link are stored together or not at all if the
// program dies in between.
void SyncStore::apply(const MemoryChange& change)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    db.transaction();
    applyChange(change);
    db.commit();
}

// Opens no transaction itself, so that settle can put several changes into one; callers must have
// begun it. Removals come before additions, so a change that drops an href and puts it again ends
// with the new event and the new links.
void SyncStore::applyChange(const MemoryChange& change)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    for (qint64 row : change.dropLinks) {
        q.prepare(QStringLiteral("DELETE FROM link WHERE row = ?"));
        q.addBindValue(row);
        q.exec();
    }
    // Both lists set the same column: 1 for clearLinks, 0 for restoreLinks.
    for (const auto& [rows, cleared] : {std::pair{&change.clearLinks, 1}, std::pair{&change.restoreLinks, 0}})
        for (qint64 row : *rows) {
            q.prepare(QStringLiteral("UPDATE link SET cleared = ? WHERE row = ?"));
            q.addBindValue(cleared);
            q.addBindValue(row);
            q.exec();
        }
    for (const QString& href : change.dropEvents) {
        q.prepare(QStringLiteral("DELETE FROM event WHERE href = ?"));
        q.addBindValue(href);
        q.exec();
        // A link without its event would point at nothing, so dropping an event takes its links
        // with it.
        q.prepare(QStringLiteral("DELETE FROM link WHERE href = ?"));
        q.addBindValue(href);
        q.exec();
    }
    for (const KnownEvent& event : change.putEvents) {
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO event (href, uid, etag, body, readonly) VALUES (?, ?, ?, ?, ?)"));
        q.addBindValue(event.href);
        q.addBindValue(event.uid);
        q.addBindValue(event.etag);
        q.addBindValue(event.body);
        q.addBindValue(event.readOnly ? 1 : 0);
        q.exec();
    }
    for (const Link& link : change.addLinks) {
        // The row is left out and SQLite assigns it; whatever link.row holds is ignored.
        q.prepare(QStringLiteral("INSERT INTO link (date, hour, minute, title, content, href, cleared) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(dateText(link.entry.date));
        q.addBindValue(link.entry.texts.hour);
        q.addBindValue(link.entry.texts.minute);
        q.addBindValue(link.entry.texts.title);
        q.addBindValue(link.entry.texts.content);
        q.addBindValue(link.href);
        q.addBindValue(link.cleared ? 1 : 0);
        q.exec();
    }
}

namespace {

// A held change's form: a version, its days, then the change's parts.
constexpr qint32 kPendingForm = 1;

// Must list the fields in the same order as the reading operator below; a field added to one
// belongs in the other, with a new kPendingForm.
QDataStream& operator<<(QDataStream& out, const DatedEntry& entry)
{
    return out << entry.date.toJulianDay() << entry.texts.hour << entry.texts.minute << entry.texts.title
               << entry.texts.content;
}

QDataStream& operator>>(QDataStream& in, DatedEntry& entry)
{
    qint64 day = 0;
    in >> day >> entry.texts.hour >> entry.texts.minute >> entry.texts.title >> entry.texts.content;
    entry.date = QDate::fromJulianDay(day);
    return in;
}

// Each list is preceded by its length, which unpacked needs to find where the next one starts. The
// row is not packed, as it is the key of the table.
QByteArray packed(const PendingChange& pending)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixed so that the bytes read the same after an update of Qt.
    out.setVersion(QDataStream::Qt_6_0);
    const MemoryChange& change = pending.change;
    out << kPendingForm << quint32(pending.days.size());
    for (const auto& [date, day] : pending.days)
        out << date.toJulianDay() << day;
    out << quint32(change.addLinks.size());
    for (const Link& link : change.addLinks)
        out << link.entry << link.href << link.cleared;
    for (const std::vector<qint64>* rows : {&change.dropLinks, &change.clearLinks, &change.restoreLinks}) {
        out << quint32(rows->size());
        for (const qint64 row : *rows)
            out << row;
    }
    out << quint32(change.putEvents.size());
    for (const KnownEvent& event : change.putEvents)
        out << event.href << event.uid << event.etag << event.body << event.readOnly;
    out << change.dropEvents;
    return bytes;
}

// False when `bytes` are no held change of this form.
bool unpacked(const QByteArray& bytes, PendingChange& pending)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    MemoryChange& change = pending.change;
    qint32 form = 0;
    quint32 n = 0;
    in >> form >> n;
    // Another form may order its parts differently, so nothing more is read from it.
    if (form != kPendingForm)
        return false;
    // The count comes from the stored bytes. Testing the status as well ends the loop as soon as
    // the data runs out, however large the count claims to be.
    for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        qint64 day = 0;
        QByteArray record;
        in >> day >> record;
        pending.days[QDate::fromJulianDay(day)] = record;
    }
    in >> n;
    for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        Link link;
        in >> link.entry >> link.href >> link.cleared;
        change.addLinks.push_back(link);
    }
    // The same order as in packed; the three lists look alike in the bytes, so a swap would go
    // unnoticed.
    for (std::vector<qint64>* rows : {&change.dropLinks, &change.clearLinks, &change.restoreLinks}) {
        in >> n;
        for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
            qint64 row = 0;
            in >> row;
            rows->push_back(row);
        }
    }
    in >> n;
    for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        KnownEvent event;
        in >> event.href >> event.uid >> event.etag >> event.body >> event.readOnly;
        change.putEvents.push_back(event);
    }
    in >> change.dropEvents;
    // Bytes left over are refused just like bytes missing. On false, `pending` may be partly
    // filled and the caller has to discard it.
    return in.status() == QDataStream::Ok && in.atEnd();
}

} // namespace

// Stores the changes in one transaction and writes each new row number back into the caller's
// objects; settle needs it to delete them.
void SyncStore::hold(std::vector<PendingChange>& changes)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    db.transaction();
    QSqlQuery q(db);
    for (PendingChange& pending : changes) {
        q.prepare(QStringLiteral("INSERT INTO pending (change) VALUES (?)"));
        q.addBindValue(packed(pending));
        // Row 0 marks a change that could not be stored; settle can still apply it and has no row
        // to delete.
        pending.row = q.exec() ? q.lastInsertId().toLongLong() : 0;
    }
    db.commit();
}

std::vector<PendingChange> SyncStore::pending() const
{
    std::vector<PendingChange> held;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT row, change FROM pending ORDER BY row"));
    while (q.next()) {
        PendingChange pending;
        pending.row = q.value(0).toLongLong();
        // An unreadable change is still returned, emptied but with its row, so that the caller can
        // drop it. Skipped here, it would stay in the table for good.
        if (!unpacked(q.value(1).toByteArray(), pending)) {
            pending = PendingChange{};
            pending.row = q.value(0).toLongLong();
            pending.readable = false;
        }
        held.push_back(std::move(pending));
    }
    return held;
}

// Applies the made changes and removes their rows in the same transaction. Were they separate, a
// round cut off in between would apply a change again next time and add its links twice. For
// dropped rows only the held copy goes.
void SyncStore::settle(const std::vector<const PendingChange*>& made, const std::vector<qint64>& dropped)
{
    if (made.empty() && dropped.empty())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    db.transaction();
    QSqlQuery q(db);
    std::vector<qint64> rows = dropped;
    for (const PendingChange* pending : made) {
        applyChange(pending->change);
        rows.push_back(pending->row);
    }
    for (const qint64 row : rows) {
        // Row 0 was not stored by hold.
        if (row == 0)
            continue;
        q.prepare(QStringLiteral("DELETE FROM pending WHERE row = ?"));
        q.addBindValue(row);
        q.exec();
    }
    db.commit();
}

// Adds a copy and clears out the old ones in the same call, so copies age out only when another
// event is kept. One href can have several copies.
void SyncStore::keep(const QString& href, const QByteArray& body, const QDateTime& now)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO trash (href, body, kept) VALUES (?, ?, ?)"));
    q.addBindValue(href);
    q.addBindValue(body);
    q.addBindValue(now.toSecsSinceEpoch());
    q.exec();
    // Both sides are in seconds. A copy exactly kTrashDays old stays; one a second older goes.
    q.prepare(QStringLiteral("DELETE FROM trash WHERE kept < ?"));
    q.addBindValue(now.addDays(-kTrashDays).toSecsSinceEpoch());
    q.exec();
}

int SyncStore::trashCount() const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM trash")) && q.next() ? q.value(0).toInt() : 0;
}

// Deletes the state file and what SQLite keeps beside it. Having no state file counts as success.
bool SyncStore::remove(const QString& programDir)
{
    const QString path = statePath(programDir);
    // These go first: a log left behind could be taken for that of a new database made under the
    // same name.
    for (const char* beside : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(beside));
    return !QFile::exists(path) || QFile::remove(path);
}
