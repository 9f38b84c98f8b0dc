/*
 * Carries out the calendar requests over HTTP, one at a time, each call blocking in a local event
 * loop until its answer is there. The public methods build a request and hand it to send(), which
 * follows redirects and short waits and leaves each single exchange to sendOnce(). Answers come
 * back through statusOf() as outcomes and through readMultistatus() as members; a status of 0
 * means that no usable answer came and `failure` says why. Listing, fetching and memberHref() work
 * on the path given to setCollection(), so that comes first; discover() and makeCalendar() do
 * without it.
 */
#include "sync/DavClient.h"

#include "sync/DavXml.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QUuid>

namespace {

constexpr int kTimeoutMs = 30000;
constexpr int kMaxRedirects = 5;
constexpr int kMaxPages = 1000;     // sync-collection answers cut short (507), followed
constexpr int kMultigetBatch = 100;
// A 503 that asks to wait at most this long is waited for, twice at most.
constexpr int kLongestWaitSeconds = 10;
constexpr int kServiceRetries = 2;

using Headers = QList<QPair<QByteArray, QByteArray>>;

const QByteArray kXml = "application/xml; charset=utf-8";

const Headers depth(const char* value)
{
    return {{"Depth", value}, {"Content-Type", kXml}};
}

QByteArray encodedPath(const QString& path)
{
    // DecodedMode takes the path literally, so a "%" in a name becomes "%25" and a blank "%20".
    QUrl url;
    url.setPath(path, QUrl::DecodedMode);
    return url.path(QUrl::FullyEncoded).toUtf8();
}

QByteArray escaped(const QString& text)
{
    // Tokens, names and hrefs go into XML text, where a bare "&" or "<" would spoil the document.
    return text.toHtmlEscaped().toUtf8();
}

ServerStatus status(ServerOutcome outcome, const QString& message, int retryAfter = 0)
{
    return {outcome, message, retryAfter};
}

// A 207 whose body is no whole multistatus document (cut off, or not XML):
// nothing of it is taken, and the round is tried again later.
ServerStatus unreadable()
{
    return status(ServerOutcome::Passing, QStringLiteral("サーバーの答えを読み取れませんでした（途中で切れています）"));
}

// Whether `path` (decoded) names an event of the calendar at `collection`
// (ending in "/"): one segment right inside it. Anything else a listing names
// (another calendar, the home, a dot segment, a deeper folder) is not this
// calendar's to fetch, link or delete.
bool insideCollection(const QString& path, const QString& collection)
{
    // The collection's closing "/" matters here: "/u/cal/" does not match "/u/calendar/a.ics".
    if (!path.startsWith(collection))
        return false;
    const QString name = path.mid(collection.size());
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

bool isRedirect(int code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

} // namespace

QByteArray HttpAnswer::header(const QByteArray& name) const
{
    // Servers differ in the case of header names. The first match wins, and a missing header looks
    // the same as an empty one.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

DavClient::DavClient(DavAccount account)
    : m_account(std::move(account)), m_network(std::make_unique<QNetworkAccessManager>())
{
    // Brought to the form that sendOnce() gives the server's fingerprint, as the two are compared
    // as plain strings.
    m_account.trustedCertificate = normalFingerprint(m_account.trustedCertificate);
}

DavClient::~DavClient() = default;

void DavClient::setCollection(const QString& path)
{
    // memberHref() appends names directly and insideCollection() compares prefixes; both need the
    // slash at the end.
    m_collection = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString DavClient::memberHref(const QString& name) const
{
    return m_collection + name;
}

QUrl DavClient::urlOf(const QString& path) const
{
    // Starting from the account's address keeps scheme, host and port, so a path named in a
    // server's answer cannot lead to another host.
    QUrl url = m_account.server;
    url.setPath(path, QUrl::DecodedMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

HttpAnswer DavClient::sendOnce(const QByteArray& method, const QUrl& url, const QByteArray& body,
                               const Headers& headers)
{
    HttpAnswer answer;
    // Checked for every exchange, redirect targets included, before the password is put into a
    // request.
    if (!safeAddress(url)) {
        answer.failure = status(ServerOutcome::Refused,
                                QStringLiteral("https のアドレスか、このコンピューターの中（127.0.0.1 など）の http のアドレスだけを使えます: %1")
                                    .arg(url.toString(QUrl::RemoveUserInfo)));
        return answer;
    }
    QNetworkRequest request(url);
    // Qt must not follow redirects by itself: send() first compares the target with the address
    // the password was meant for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    request.setRawHeader("User-Agent", "ZIzidoza-sync/1.0");
    // Sent along from the start, without waiting for a 401 to ask for it.
    request.setRawHeader("Authorization",
                         "Basic " + (m_account.user + QLatin1Char(':') + m_account.password).toUtf8().toBase64());
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = m_network->sendCustomRequest(request, method, body);
    QString shown;
    // Runs inside loop.exec() below, while the locals it refers to are still alive. A certificate
    // with the trusted fingerprint is accepted despite the errors reported, as a self-signed one
    // needs; otherwise its fingerprint is kept to be shown.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&](const QList<QSslError>& errors) {
        QSslCertificate certificate = reply->sslConfiguration().peerCertificate();
        // The configuration may not hold the certificate yet; the error then names it.
        if (certificate.isNull() && !errors.isEmpty())
            certificate = errors.first().certificate();
        const QString fingerprint =
            normalFingerprint(QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex()));
        // The empty check keeps a missing fingerprint from matching an account that trusts no
        // certificate of its own.
        if (!fingerprint.isEmpty() && fingerprint == m_account.trustedCertificate)
            reply->ignoreSslErrors(errors);
        else
            shown = fingerprint;
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply already finished would not signal again, and the loop would wait forever.
    if (!reply->isFinished())
        loop.exec();
    // Becomes 0 when no status line was received.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.headers = reply->rawHeaderPairs();
    // An answer whose status line came but whose body was cut off (the server
    // gone, the connection closed, a timeout) is no answer: its part would
    // read as a shorter listing or fewer events. HTTP error statuses have
    // error codes of their own (200 and up, 400 for a 400) and stay answers.
    const QNetworkReply::NetworkError error = reply->error();
    // Qt numbers connection and proxy errors below ContentAccessDenied (201). A closed connection
    // (2) voids even a 404, while a plain 404 has error 203 and stays an answer; with a 2xx status
    // any error voids it.
    const bool cutShort = error != QNetworkReply::NoError &&
                          (error < QNetworkReply::ContentAccessDenied || (answer.status >= 200 && answer.status < 300));
    // Comes before the test for status 0: a refused certificate also leaves no status and would
    // pass for a server that is offline.
    if (!shown.isEmpty()) {
        answer.status = 0;
        answer.certificate = shown;
        answer.failure = status(ServerOutcome::Certificate, QStringLiteral("SHA-256 %1").arg(shown));
    } else if (answer.status == 0 || cutShort) {
        answer.status = 0;
        answer.failure = status(ServerOutcome::Passing, reply->errorString());
    }
    reply->deleteLater();
    return answer;
}

HttpAnswer DavClient::send(const QByteArray& method, const QString& path, const QByteArray& body,
                           const Headers& headers)
{
    QUrl url = urlOf(path);
    int waits = 0;
    // The first request and up to five redirects, six exchanges in all, waits not counted.
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        HttpAnswer answer = sendOnce(method, url, body, headers);
        if (answer.status == 503) {
            // Retry-After may also be a date, which toInt() turns into 0; such an answer is
            // returned without a wait, as is one asking for 11 seconds.
            const int wait = answer.header("Retry-After").trimmed().toInt();
            if (wait > 0 && wait <= kLongestWaitSeconds && waits < kServiceRetries) {
                ++waits;
                QEventLoop pause;
                QTimer::singleShot(wait * 1000, &pause, &QEventLoop::quit);
                pause.exec();
                // Takes back the loop's increment, so a wait uses up no redirect; `waits` keeps
                // the loop finite.
                --hop;
                continue;
            }
            return answer;
        }
        if (!isRedirect(answer.status))
            return answer;
        // Location may be relative, so it is resolved against the address just asked.
        const QUrl next = url.resolved(QUrl(QString::fromUtf8(answer.header("Location"))));
        // Host and port must stay the same, and https may not fall back to http; http to https is
        // let through. The redirect returned here ends as Refused in statusOf().
        if (next.host() != url.host() || next.port() != url.port() ||
            (url.scheme() == QLatin1String("https") && next.scheme() != url.scheme()))
            return answer; // the password does not go elsewhere
        // The next turn repeats the same method, body and headers, which a PROPFIND or REPORT
        // needs to keep its meaning.
        url = next;
    }
    HttpAnswer looped;
    looped.failure = status(ServerOutcome::Refused, QStringLiteral("転送が多すぎます"));
    return looped;
}

ServerStatus DavClient::statusOf(const HttpAnswer& answer, bool onCollection) const
{
    // Nothing to interpret: the sender has already described what went wrong.
    if (answer.status == 0)
        return answer.failure;
    const int code = answer.status;
    const QString line = QStringLiteral("HTTP %1").arg(code);
    if (code >= 200 && code < 300)
        return {};
    // A 403 counts as a refused login here; create() and remove() tell it apart themselves, since
    // a listing has already passed with the password.
    if (code == 401 || code == 403)
        return status(ServerOutcome::Login, line);
    // The same code means a lost calendar or a lost event, depending on what was asked for.
    if (code == 404 || code == 410)
        return status(onCollection ? ServerOutcome::CollectionGone : ServerOutcome::NotFound, line);
    if (code == 412)
        return status(ServerOutcome::PreconditionFailed, line);
    // Has to stand before the range test below, which would make a full server look like a passing
    // trouble.
    if (code == 507)
        return status(ServerOutcome::Full, line);
    if (code >= 500 || code == 408 || code == 429)
        return status(ServerOutcome::Passing, line, answer.header("Retry-After").trimmed().toInt());
    // What is left, such as a 400, a 405 or a redirect not followed.
    return status(ServerOutcome::Refused, line);
}

Listing DavClient::changesSince(const QString& token)
{
    Listing listing;
    // Without a token the server lists everything; with one it names only changes, and an event
    // not named is simply unchanged.
    listing.full = token.isEmpty();
    QString from = token;
    // Each turn asks from the token of the page before, and the members of all pages gather in one
    // listing.
    for (int page = 0; page < kMaxPages; ++page) {
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>" +
                                escaped(from) +
                                "</d:sync-token><d:sync-level>1</d:sync-level>"
                                "<d:prop><d:getetag/></d:prop></d:sync-collection>";
        const HttpAnswer answer = send("REPORT", m_collection, body, depth("0"));
        if (answer.status != 207) {
            const ServerStatus failure = statusOf(answer, true);
            const bool tokenError = answer.body.contains("valid-sync-token");
            // A server that no longer knows the token answers 403 or 409 with
            // valid-sync-token, or (Xandikos) 500; one that is down or busy is not refusing it.
            const bool unavailable = answer.status == 502 || answer.status == 503 || answer.status == 504 ||
                                     !answer.header("Retry-After").isEmpty();
            // Only a request that sent a token can have it refused. A 409 or a bare 500 counts as
            // refusal, a 403 only if the body names the token; no answer, 401, 404, 410 and a
            // server that is unavailable keep their own outcome.
            if (!from.isEmpty() && answer.status != 0 && answer.status != 401 && answer.status != 404 &&
                answer.status != 410 && !unavailable && (answer.status != 403 || tokenError)) {
                listing.status = status(ServerOutcome::TokenRefused, failure.message);
                return listing;
            }
            // Without a token these answers mean that the server does not offer this report. The
            // plain listing replaces it and leaves the token empty.
            if (from.isEmpty() && (answer.status == 400 || answer.status == 405 || answer.status == 415 ||
                                   answer.status == 501 || (answer.status == 403 && !tokenError &&
                                                            answer.body.contains("supported-report"))))
                return propfindListing();
            listing.status = failure;
            return listing;
        }
        const Multistatus result = readMultistatus(answer.body, urlOf(m_collection));
        if (!result.read) {
            listing.status = unreadable();
            return listing;
        }
        bool truncated = false;
        for (const DavMember& member : result.members) {
            // The collection's own entry, with or without its slash, is no event; a 507 on it says
            // that the page was cut short.
            if (member.path == m_collection || member.path + QLatin1Char('/') == m_collection) {
                truncated = truncated || member.status == 507;
                continue;
            }
            if (!insideCollection(member.path, m_collection))
                continue;
            // A deleted member is marked by a 404 or 410 of its own, or, with no such status, by
            // properties not found and no ETag. One with an ETag still exists.
            const bool removed = member.status == 404 || member.status == 410 ||
                                 (member.status == 0 && member.propStatus == 404 && member.etag.isEmpty());
            listing.members.push_back({member.path, member.etag, removed});
        }
        // Overwritten by each page, so the token returned belongs to the last page read.
        listing.token = result.syncToken;
        if (!truncated)
            return listing;
        // Asking again from the same token would bring the same page, up to the page limit.
        if (result.syncToken.isEmpty() || result.syncToken == from)
            break; // cut short with no way on
        from = result.syncToken;
    }
    // Cut short, and not followed to its end: some events are not named, and
    // those are not gone.
    listing.full = false;
    // The status stays Done: the members gathered so far are valid as changes, though not as a
    // full list.
    return listing;
}

Listing DavClient::propfindListing()
{
    Listing listing;
    // PROPFIND reports no deletions, so a missing member is the only sign of one, and the listing
    // has to count as complete.
    listing.full = true;
    const HttpAnswer answer = send("PROPFIND", m_collection,
                                   "<?xml version=\"1.0\"?><d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/>"
                                   "<d:resourcetype/></d:prop></d:propfind>",
                                   depth("1"));
    if (answer.status != 207) {
        listing.status = statusOf(answer, true);
        return listing;
    }
    const Multistatus result = readMultistatus(answer.body, urlOf(m_collection));
    if (!result.read) {
        listing.status = unreadable();
        return listing;
    }
    // A member without an ETag is left out: neither a change to it nor a conditional delete could
    // be based on anything.
    for (const DavMember& member : result.members)
        if (insideCollection(member.path, m_collection) && !member.etag.isEmpty())
            listing.members.push_back({member.path, member.etag, false});
    return listing;
}

Fetched DavClient::fetch(const QStringList& hrefs, bool all)
{
    Fetched fetched;
    // Adds one answer's events to `fetched` and tells whether to go on. After a failure the bodies
    // of earlier batches remain beside the failed status, so the caller has to look at the status
    // first.
    const auto take = [&](const HttpAnswer& answer) {
        if (answer.status != 207) {
            fetched.status = statusOf(answer, true);
            return false;
        }
        const Multistatus result = readMultistatus(answer.body, urlOf(m_collection));
        if (!result.read) {
            fetched.status = unreadable();
            return false;
        }
        // An event that came without data, for instance one deleted since the listing, gets no
        // entry in the map.
        for (const DavMember& member : result.members)
            if (!member.calendarData.isEmpty())
                fetched.bodies[member.path] = {member.etag, member.calendarData};
        return true;
    };
    const QByteArray props = "<d:prop><d:getetag/><c:calendar-data/></d:prop>";
    // One query brings the whole calendar; `hrefs` is not looked at.
    if (all) {
        take(send("REPORT", m_collection,
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?><c:calendar-query xmlns:d=\"DAV:\" "
                  "xmlns:c=\"urn:ietf:params:xml:ns:caldav\">" +
                      props + "<c:filter><c:comp-filter name=\"VCALENDAR\"/></c:filter></c:calendar-query>",
                  depth("1")));
        return fetched;
    }
    // 250 hrefs go as 100, 100 and 50, since mid() stops at the end of the list. An empty list
    // sends nothing and returns Done without bodies.
    for (qsizetype at = 0; at < hrefs.size(); at += kMultigetBatch) {
        QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><c:calendar-multiget xmlns:d=\"DAV:\" "
                          "xmlns:c=\"urn:ietf:params:xml:ns:caldav\">" +
                          props;
        // Both encodings are needed, in this order: percent-encoding leaves an "&" in a path as it
        // is, and XML does not allow it bare.
        for (const QString& href : hrefs.mid(at, kMultigetBatch))
            body += "<d:href>" + escaped(QString::fromUtf8(encodedPath(href))) + "</d:href>";
        body += "</c:calendar-multiget>";
        if (!take(send("REPORT", m_collection, body, depth("1"))))
            return fetched;
    }
    return fetched;
}

ServerStatus DavClient::create(const QString& href, const QByteArray& body, QString& etag)
{
    const HttpAnswer answer =
        send("PUT", href, body, {{"Content-Type", "text/calendar; charset=utf-8"}, {"If-None-Match", "*"}});
    if (answer.status == 207) {
        // Counts only by the status inside (a 412 wrapped in a 207, as some servers answer).
        const Multistatus inner = readMultistatus(answer.body, urlOf(href));
        HttpAnswer unwrapped = answer;
        // The member's own status goes first, that of its properties second. An answer without
        // members gives 0.
        unwrapped.status = inner.members.empty() ? 0 : (inner.members.front().status
                                                            ? inner.members.front().status
                                                            : inner.members.front().propStatus);
        // Without this, the outer 207 would be all there is to go by, and statusOf() counts it as
        // success.
        if (unwrapped.status == 0)
            return status(ServerOutcome::Refused, QStringLiteral("HTTP 207"));
        const ServerStatus result = statusOf(unwrapped, false);
        if (result.ok())
            etag = inner.members.front().etag;
        return result;
    }
    // Worked out first but returned last: the cases below give some codes a narrower meaning for a
    // write.
    const ServerStatus result = statusOf(answer, false);
    if (result.ok())
        etag = QString::fromUtf8(answer.header("ETag")).trimmed();
    // Another event of the calendar holds the UID (RFC 4791's no-uid-conflict;
    // Radicale answers 409, others 403): the name is taken, as with a 412, and
    // the calendar is there.
    if ((answer.status == 403 || answer.status == 409) &&
        readMultistatus(answer.body, urlOf(href)).error == QLatin1String("no-uid-conflict"))
        return status(ServerOutcome::PreconditionFailed, QStringLiteral("HTTP %1 no-uid-conflict").arg(answer.status));
    // Any other 403 is no refused password (the round's listing went through
    // with it): the calendar may be read, not written, as one shared read-only.
    if (answer.status == 403)
        return status(ServerOutcome::Forbidden, QStringLiteral("HTTP 403"));
    // For a new event these mean that the folder to hold it is missing. The test has to follow the
    // UID conflict above, which may come as a 409 too.
    if (answer.status == 404 || answer.status == 409)
        return status(ServerOutcome::CollectionGone, QStringLiteral("HTTP %1").arg(answer.status));
    return result;
}

ServerStatus DavClient::remove(const QString& href, const QString& etag)
{
    // If-Match has the server refuse with a 412 when the event has changed since `etag` was read,
    // so a newer version is not deleted.
    const HttpAnswer answer = send("DELETE", href, {}, {{"If-Match", etag.toUtf8()}});
    if (answer.status == 207) {
        const Multistatus inner = readMultistatus(answer.body, urlOf(href));
        HttpAnswer unwrapped = answer;
        unwrapped.status = inner.members.empty() ? 0 : inner.members.front().status;
        // A wrapped status is judged like a direct one; a 207 that names none is no proof of the
        // deletion.
        return unwrapped.status ? statusOf(unwrapped, false) : status(ServerOutcome::Refused, QStringLiteral("HTTP 207"));
    }
    // The listing before it went through with the same password.
    if (answer.status == 403)
        return status(ServerOutcome::Forbidden, QStringLiteral("HTTP 403"));
    return statusOf(answer, false);
}

Discovery DavClient::discover()
{
    Discovery found;
    // Ends the search at any step, handing on the certificate's fingerprint so that the user can
    // be asked about it.
    const auto fail = [&](const HttpAnswer& answer, bool onCollection) {
        found.status = statusOf(answer, onCollection);
        found.certificate = answer.certificate;
        // A 207 that lacks what the step needed reads as success in statusOf(); it must not leave
        // here as Done.
        if (found.status.ok())
            found.status = status(ServerOutcome::Refused, QStringLiteral("CalDAV の答えがありません"));
        return found;
    };
    const QByteArray principalBody = "<?xml version=\"1.0\"?><d:propfind xmlns:d=\"DAV:\" "
                                     "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop><d:current-user-principal/>"
                                     "<d:resourcetype/><d:displayname/><c:supported-calendar-component-set/>"
                                     "</d:prop></d:propfind>";
    QString start = m_account.server.path(QUrl::FullyDecoded);
    if (start.isEmpty())
        start = QStringLiteral("/");
    HttpAnswer answer;
    // The well-known address is tried only when the account names no path of its own; a typed path
    // is taken as the place to start.
    if (start == QLatin1String("/")) {
        answer = send("PROPFIND", QStringLiteral("/.well-known/caldav"), principalBody, depth("0"));
        // With no answer at all, asking the same server for another path would most likely just
        // wait out a second timeout.
        if (answer.status == 0)
            return fail(answer, false);
    }
    // Reached with a typed path, and also when the well-known address gave no multistatus.
    if (answer.status != 207)
        answer = send("PROPFIND", start, principalBody, depth("0"));
    if (answer.status != 207)
        return fail(answer, false);
    Multistatus result = readMultistatus(answer.body, urlOf(start));
    if (result.members.empty())
        return fail(answer, false);
    const DavMember& first = result.members.front();
    // The address typed is itself a calendar, so it is the only one offered. Its parent becomes
    // the home: "/u/cal/" splits into four sections, and those up to the third from the end give
    // "/u", then the slash.
    if (first.isCalendar) {
        found.calendars.push_back({first.path, first.displayName});
        found.home = first.path.section(QLatin1Char('/'), 0, -3) + QLatin1Char('/');
        return found;
    }
    // A server that names no principal is asked at the place already found. The copy matters:
    // `first` points into `result`, which is replaced below.
    QString principal = first.principal.isEmpty() ? first.path : first.principal;
    answer = send("PROPFIND", principal,
                  "<?xml version=\"1.0\"?><d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                  "<d:prop><c:calendar-home-set/></d:prop></d:propfind>",
                  depth("0"));
    if (answer.status != 207)
        return fail(answer, false);
    result = readMultistatus(answer.body, urlOf(principal));
    if (result.members.empty() || result.members.front().calendarHome.isEmpty())
        return fail(answer, false);
    found.home = result.members.front().calendarHome;
    // makeCalendar() appends its segment directly to this path.
    if (!found.home.endsWith(QLatin1Char('/')))
        found.home += QLatin1Char('/');
    // Depth 1 brings the home and what lies right inside it. The same body serves again, as it
    // also asks for type, display name and component set.
    answer = send("PROPFIND", found.home, principalBody, depth("1"));
    if (answer.status != 207)
        return fail(answer, false);
    // The type test drops the home itself and other folders, the second test calendars that take
    // no events, such as task lists. Paths get their closing slash, as in setCollection().
    for (const DavMember& member : readMultistatus(answer.body, urlOf(found.home)).members)
        if (member.isCalendar && member.holdsEvents)
            found.calendars.push_back({member.path.endsWith(QLatin1Char('/')) ? member.path : member.path + QLatin1Char('/'),
                                       member.displayName});
    return found;
}

ServerStatus DavClient::makeCalendar(const QString& home, const QString& displayName, QString& path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    // A plain name such as "Work" also becomes the path's last segment; one with blanks or kanji
    // gets a random UUID there and lives on only as the display name. A leading dot is refused
    // because "." and ".." have a meaning in paths.
    const QString segment = plain.match(displayName).hasMatch() && !displayName.startsWith(QLatin1Char('.'))
                                ? displayName
                                : QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Set before the request is sent, so it is filled in on failure too: only the returned status
    // tells whether the calendar exists. `home` has to end in "/", as discover() leaves it.
    path = home + segment + QLatin1Char('/');
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><c:mkcalendar xmlns:d=\"DAV:\" "
                            "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop><d:displayname>" +
                            escaped(displayName) +
                            "</d:displayname><c:supported-calendar-component-set><c:comp name=\"VEVENT\"/>"
                            "</c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>";
    return statusOf(send("MKCALENDAR", path, body, {{"Content-Type", kXml}}), false);
}
