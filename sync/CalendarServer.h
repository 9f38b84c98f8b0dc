#pragma once
// The calendar collection a round syncs with, as the round needs it: what
// changed since a sync token, the bodies of events, conditional writes and
// deletes. The CalDAV client (DavClient.h) is the real one; the round sees only
// this, so that its rules are the same whatever carries the requests.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// How a request ended.
enum class ServerOutcome {
    Done,              // 2xx
    NotFound,          // 404 or 410 on a member
    PreconditionFailed,// 412: the ETag (If-Match) or the absence (If-None-Match) did not hold
    TokenRefused,      // the sync token is no longer valid
    Full,              // 507: the server has no room
    Passing,           // offline, timed out, 5xx, 503: try again later
    Login,             // 401 or 403: the name or password was not accepted
    Forbidden,         // 403 on a write or delete: the account may read the calendar, not change it
    Certificate,       // the server's certificate is neither trusted nor the pinned one
    CollectionGone,    // the calendar is not there (404, 410 on the collection)
    Refused,           // any other answer
};

struct ServerStatus {
    ServerOutcome outcome = ServerOutcome::Done;
    QString message;     // what went wrong, in words, for the summary
    int retryAfter = 0;  // seconds a 503 asked to wait; 0 when it said nothing
    bool ok() const { return outcome == ServerOutcome::Done; }
};

struct ListedMember {
    QString href;
    QString etag;
    bool removed = false;
};

struct Listing {
    ServerStatus status;
    std::vector<ListedMember> members;
    QString token; // the token to ask from next time
    bool full = false; // every member is listed: those not listed are gone
};

struct Body {
    QString etag;
    QByteArray data;
};

struct Fetched {
    ServerStatus status;
    std::map<QString, Body> bodies; // by href
};

class CalendarServer {
public:
    virtual ~CalendarServer() = default;
    // The changes since `token`; every member for an empty token.
    virtual Listing changesSince(const QString& token) = 0;
    // The bodies of `hrefs`; of every event of the collection when `all`.
    virtual Fetched fetch(const QStringList& hrefs, bool all) = 0;
    // Writes a new event, refused when `href` exists; `etag` gets the new ETag
    // when the server gives one.
    virtual ServerStatus create(const QString& href, const QByteArray& body, QString& etag) = 0;
    // Deletes the event at `href` when its ETag is still `etag`.
    virtual ServerStatus remove(const QString& href, const QString& etag) = 0;
    // The href of a new member named `name` inside the collection.
    virtual QString memberHref(const QString& name) const = 0;
};
