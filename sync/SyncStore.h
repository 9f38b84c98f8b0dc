#pragma once
// The sync state of a program directory: "sync.sqlite" beside the day files
// (Qt SQL's SQLite), readable by its owner only, so that it moves with the
// folder as the days do. It holds
//   meta     the collection synced, the server's sync token;
//   dayfile  each day file's stamp (DayScan.h) when the last round saw it,
//            all in one packed value: a round reads them in one go;
//   event    each server event the last round knew: href, UID, ETag, body;
//   link     each entry tied to an event, as sync last wrote or saw it;
//   trash    every server copy sync deleted, kept kTrashDays days;
//   pending  the state changes of a round's day writes, from just before the
//            days are written until the change is made (PendingChange).
// Each change is committed when it is made, so that a round cut short (a
// crash, a server gone) leaves a state the next round reads rightly. SQLite's
// write-ahead log ("sync.sqlite-wal", "-shm") sits beside it, with its mode.

#include "sync/DayScan.h"
#include "sync/SyncPlan.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <set>

inline constexpr int kTrashDays = 30;

// The file's name inside the program directory.
inline constexpr char kSyncStateFile[] = "sync.sqlite";

// A state change that holds once its days are written (ChangeAfterDays),
// kept in the state before they are written: a round cut off between its day
// writes and the change leaves it there, and the next round makes it when
// every day of it still is as written, or forgets it.
struct PendingChange {
    qint64 row = 0;                   // its row in the state, once held
    std::map<QDate, QByteArray> days; // each day as written, records::encode'd
    MemoryChange change;
    bool readable = true;             // false: not of this program's form; it is only forgotten
};

class SyncStore {
public:
    SyncStore();
    ~SyncStore();
    SyncStore(const SyncStore&) = delete;
    SyncStore& operator=(const SyncStore&) = delete;

    // Opens (making it when needed, owner-only) the state of `programDir`.
    // False with `error` set when it cannot.
    bool open(const QString& programDir, QString& error);

    QString meta(const QString& key) const;
    void setMeta(const QString& key, const QString& value);

    std::map<QDate, FileStamp> stamps() const;
    // Sets the stamps of `set` and forgets those of `dropped`, in one transaction.
    void setStamps(const std::map<QDate, FileStamp>& set, const std::vector<QDate>& dropped);

    // The whole state.
    SyncMemory memory() const;
    // The links of `dates` and of the events at `hrefs`, those events and the
    // links' events, with the totals of the whole.
    SyncMemory memoryFor(const std::set<QDate>& dates, const std::set<QString>& hrefs) const;
    // The ETag of each event known, of those at `hrefs` only unless `all`.
    std::map<QString, QString> etags(const QStringList& hrefs, bool all) const;
    // Makes `change`, in one transaction; the links added get their rows.
    void apply(const MemoryChange& change);
    // Holds `changes` (their rows set), in one transaction.
    void hold(std::vector<PendingChange>& changes);
    // The changes held.
    std::vector<PendingChange> pending() const;
    // Makes the held changes `made` and forgets them and those of the rows
    // `dropped`, in one transaction.
    void settle(const std::vector<const PendingChange*>& made, const std::vector<qint64>& dropped);
    // Keeps `body`, the server's copy at `href`, as of `now`, and forgets copies
    // older than kTrashDays days.
    void keep(const QString& href, const QByteArray& body, const QDateTime& now);
    int trashCount() const;

    // Forgets everything: the account's state, not its entries.
    static bool remove(const QString& programDir);

private:
    void applyChange(const MemoryChange& change);

    QString m_connection;
};
