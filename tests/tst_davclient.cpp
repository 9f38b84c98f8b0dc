// The CalDAV client against a small HTTP server in this process, for answers
// neither Radicale nor Xandikos gives on demand: 503 with Retry-After, a
// sync-collection cut short (507), a PUT answered 207 around a 412, a token
// answered 500, an answer cut off part-way, and for the addresses it never
// sends a password to, redirects included.

#include "sync/DavClient.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <deque>
#include <memory>

namespace {

struct Answer {
    int status = 200;
    QByteArray headers; // "Name: value\r\n" lines
    QByteArray body;
    qsizetype cutAt = -1; // when not -1: only this much of the body is sent before the connection closes
};

struct Seen {
    QByteArray method;
    QByteArray path;
    QByteArray head;
    QByteArray body;
};

// Answers each request with the next answer given, one connection per request.
class StubServer : public QObject {
public:
    explicit StubServer(const QHostAddress& address = QHostAddress::LocalHost)
    {
        m_server.listen(address, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://%1:%2/").arg(m_server.serverAddress().toString()).arg(m_server.serverPort()));
    }
    std::deque<Answer> answers;
    std::vector<Seen> seen;

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        const QList<QByteArray> request = head.left(head.indexOf("\r\n")).split(' ');
        seen.push_back({request.value(0), request.value(1), head, buffer.mid(end + 4, length)});
        buffer.clear();
        const Answer answer = answers.empty() ? Answer{500, {}, {}} : answers.front();
        if (!answers.empty())
            answers.pop_front();
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n" + answer.headers +
                      "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" +
                      (answer.cutAt < 0 ? answer.body : answer.body.left(answer.cutAt)));
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_buffers;
};

QByteArray multistatus(const QByteArray& responses, const QByteArray& token = "t1")
{
    return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">" + responses + "<d:sync-token>" + token +
           "</d:sync-token></d:multistatus>";
}

QByteArray member(const QByteArray& href, const QByteArray& etag)
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag +
           "</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

const Answer kXml{207, "Content-Type: application/xml\r\n", {}};

std::unique_ptr<DavClient> clientOf(const QUrl& url)
{
    auto client = std::make_unique<DavClient>(DavAccount{url, QStringLiteral("alice"), QStringLiteral("s3cret"), QString()});
    client->setCollection(QStringLiteral("/cal/"));
    return client;
}

} // namespace

class DavClientTest : public QObject {
    Q_OBJECT

private slots:
    void shortRetryAfterIsWaitedFor();
    void longRetryAfterIsReported();
    void truncatedListingIsFollowed();
    void truncatedListingLeftShortIsNoFullOne_data();
    void truncatedListingLeftShortIsNoFullOne();
    void answerCutOffIsNoAnswer_data();
    void answerCutOffIsNoAnswer();
    void removedMembersAndTokens_data();
    void removedMembersAndTokens();
    void membersOutsideTheCalendarAreLeftOut_data();
    void membersOutsideTheCalendarAreLeftOut();
    void putCountsByInnerStatus_data();
    void putCountsByInnerStatus();
    void redirectsStayWithTheServer_data();
    void redirectsStayWithTheServer();
    void passwordGoesOnlyToSafeAddresses_data();
    void passwordGoesOnlyToSafeAddresses();
    void shownAddressLeavesThePasswordOut_data();
    void shownAddressLeavesThePasswordOut();
    void fingerprints_data();
    void fingerprints();
};

void DavClientTest::shortRetryAfterIsWaitedFor()
{
    StubServer stub;
    stub.answers = {{503, "Retry-After: 1\r\n", {}}, {207, {}, multistatus(member("/cal/a.ics", "\"1\""))}};
    const auto client = clientOf(stub.url());
    QElapsedTimer timer;
    timer.start();
    const Listing listing = client->changesSince(QString());
    QVERIFY2(listing.status.ok(), qPrintable(listing.status.message));
    QVERIFY(timer.elapsed() >= 900);
    QCOMPARE(stub.seen.size(), size_t(2));
    QCOMPARE(listing.members.size(), size_t(1));
    QCOMPARE(listing.members[0].href, QStringLiteral("/cal/a.ics"));
    QVERIFY(listing.full);
    // The password goes as Basic authentication, never in the address.
    QVERIFY(stub.seen[0].head.contains("Authorization: Basic " + QByteArray("alice:s3cret").toBase64()));
    QVERIFY(!stub.seen[0].path.contains("s3cret"));
}

void DavClientTest::longRetryAfterIsReported()
{
    StubServer stub;
    stub.answers = {{503, "Retry-After: 3600\r\n", {}}};
    const auto client = clientOf(stub.url());
    const Listing listing = client->changesSince(QStringLiteral("t0"));
    QCOMPARE(int(listing.status.outcome), int(ServerOutcome::Passing));
    QCOMPARE(listing.status.retryAfter, 3600);
    QCOMPARE(stub.seen.size(), size_t(1));
}

void DavClientTest::truncatedListingIsFollowed()
{
    StubServer stub;
    const QByteArray cut = "<d:response><d:href>/cal/</d:href><d:status>HTTP/1.1 507 Insufficient Storage</d:status></d:response>";
    stub.answers = {{207, {}, multistatus(member("/cal/a.ics", "\"1\"") + cut, "t1")},
                    {207, {}, multistatus(member("/cal/b.ics", "\"2\""), "t2")}};
    const auto client = clientOf(stub.url());
    const Listing listing = client->changesSince(QStringLiteral("t0"));
    QVERIFY(listing.status.ok());
    QCOMPARE(listing.members.size(), size_t(2));
    QCOMPARE(listing.token, QStringLiteral("t2"));
    QVERIFY(stub.seen[1].body.contains("<d:sync-token>t1</d:sync-token>"));
}

void DavClientTest::truncatedListingLeftShortIsNoFullOne_data()
{
    QTest::addColumn<QByteArray>("secondToken"); // of the second page, cut short again; empty: no second page
    QTest::newRow("the same token again") << QByteArray("t1");
    QTest::newRow("cut short without a token") << QByteArray();
}

// A first listing cut short (507) that cannot be followed (no token, or the
// same one again) names only some of the events: those it leaves out are not
// gone, and must not be taken as deleted there.
void DavClientTest::truncatedListingLeftShortIsNoFullOne()
{
    QFETCH(QByteArray, secondToken);
    StubServer stub;
    const QByteArray cut = "<d:response><d:href>/cal/</d:href><d:status>HTTP/1.1 507 Insufficient Storage</d:status></d:response>";
    if (secondToken.isEmpty())
        stub.answers = {{207, {}, multistatus(member("/cal/a.ics", "\"1\"") + cut, "")}};
    else
        stub.answers = {{207, {}, multistatus(member("/cal/a.ics", "\"1\"") + cut, "t1")},
                        {207, {}, multistatus(member("/cal/b.ics", "\"2\"") + cut, secondToken)}};
    const auto client = clientOf(stub.url());
    const Listing listing = client->changesSince(QString());
    QVERIFY(listing.status.ok());
    QCOMPARE(listing.members.size(), secondToken.isEmpty() ? size_t(1) : size_t(2));
    QVERIFY(!listing.full);
}

void DavClientTest::answerCutOffIsNoAnswer_data()
{
    QTest::addColumn<bool>("download"); // a full download, else a full listing
    QTest::addColumn<bool>("closed");   // the connection closed before the body's length, else a whole body that is no whole document
    QTest::newRow("listing, connection closed") << false << true;
    QTest::newRow("listing, document cut off") << false << false;
    QTest::newRow("download, connection closed") << true << true;
    QTest::newRow("download, document cut off") << true << false;
}

// Part of a multistatus reads as a shorter one: a listing of fewer members
// (those not listed taken as gone), fewer events. Nothing of it is taken.
void DavClientTest::answerCutOffIsNoAnswer()
{
    QFETCH(bool, download);
    QFETCH(bool, closed);
    QByteArray responses;
    for (int i = 0; i < 40; ++i) {
        const QByteArray href = "/cal/e" + QByteArray::number(i) + ".ics";
        responses += download ? "<d:response><d:href>" + href +
                                    "</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag><c:calendar-data>"
                                    "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n</c:calendar-data></d:prop>"
                                    "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
                              : member(href, "\"1\"");
    }
    QByteArray whole = multistatus(responses);
    if (download)
        whole.replace("xmlns:d=\"DAV:\"", "xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"");
    Answer answer = kXml;
    answer.body = closed ? whole : whole.left(whole.size() / 2);
    answer.cutAt = closed ? whole.size() / 2 : -1;
    StubServer stub;
    stub.answers = {answer};
    const auto client = clientOf(stub.url());
    if (download) {
        const Fetched fetched = client->fetch({}, true);
        QCOMPARE(int(fetched.status.outcome), int(ServerOutcome::Passing));
        QVERIFY(fetched.bodies.empty());
    } else {
        const Listing listing = client->changesSince(QString());
        QCOMPARE(int(listing.status.outcome), int(ServerOutcome::Passing));
        QVERIFY(listing.members.empty());
    }
    // Whole, the same answer is read in full.
    Answer full = kXml;
    full.body = whole;
    stub.answers = {full};
    if (download)
        QCOMPARE(client->fetch({}, true).bodies.size(), size_t(40));
    else
        QCOMPARE(client->changesSince(QString()).members.size(), size_t(40));
}

void DavClientTest::removedMembersAndTokens_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("outcome");

    const int refused = int(ServerOutcome::TokenRefused);
    QTest::newRow("Radicale: 403 valid-sync-token")
        << "old" << 403 << QByteArray("<d:error xmlns:d=\"DAV:\"><d:valid-sync-token/></d:error>") << refused;
    QTest::newRow("Xandikos: 500 on an unknown token") << "old" << 500 << QByteArray() << refused;
    QTest::newRow("500 without a token: the server's fault") << "" << 500 << QByteArray()
                                                             << int(ServerOutcome::Passing);
    QTest::newRow("401 is the password") << "old" << 401 << QByteArray() << int(ServerOutcome::Login);
    QTest::newRow("404: the calendar is gone") << "old" << 404 << QByteArray() << int(ServerOutcome::CollectionGone);
}

void DavClientTest::removedMembersAndTokens()
{
    QFETCH(QString, token);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, outcome);

    StubServer stub;
    stub.answers = {{status, {}, body}};
    const auto client = clientOf(stub.url());
    QCOMPARE(int(client->changesSince(token).status.outcome), outcome);

    // A removed member (404 in the response) is told apart from a changed one.
    stub.answers = {{207, {}, multistatus(member("/cal/a.ics", "\"1\"") +
                                          "<d:response><d:href>/cal/gone%40x.ics</d:href>"
                                          "<d:status>HTTP/1.1 404 Not Found</d:status></d:response>")}};
    const Listing listing = client->changesSince(QStringLiteral("t0"));
    QCOMPARE(listing.members.size(), size_t(2));
    QVERIFY(!listing.members[0].removed);
    QVERIFY(listing.members[1].removed);
    QCOMPARE(listing.members[1].href, QStringLiteral("/cal/gone@x.ics")); // hrefs compared decoded
}

void DavClientTest::membersOutsideTheCalendarAreLeftOut_data()
{
    QTest::addColumn<bool>("propfind"); // the full listing of a server without sync-collection
    QTest::newRow("sync-collection") << false;
    QTest::newRow("propfind") << true;
}

// A listing names only the calendar's own events: an href elsewhere on the
// server (another calendar, the home, a dot segment, a deeper folder) would
// be fetched as this calendar's, and deleted with this calendar's entry.
void DavClientTest::membersOutsideTheCalendarAreLeftOut()
{
    QFETCH(bool, propfind);
    StubServer stub;
    const QByteArray members = member("/cal/a.ics", "\"1\"") + member("/other/b.ics", "\"2\"") +
                               member("/", "\"3\"") + member("/cal/%2e%2e", "\"4\"") +
                               member("/cal/%2E", "\"5\"") + member("/cal/%2e%2e/c.ics", "\"6\"") +
                               member("/cal/sub/d.ics", "\"7\"") + member("/cal/../e.ics", "\"8\"") +
                               member("http://elsewhere.example/cal/f.ics", "\"9\"") +
                               member("g%20h.ics", "\"10\"");
    if (propfind)
        stub.answers = {{501, {}, {}}, {207, {}, multistatus(members)}};
    else
        stub.answers = {{207, {}, multistatus(members)}};
    const auto client = clientOf(stub.url());
    const Listing listing = client->changesSince(QString());
    QVERIFY2(listing.status.ok(), qPrintable(listing.status.message));
    QStringList hrefs;
    for (const ListedMember& listed : listing.members)
        hrefs << listed.href;
    // An address on another host is read as its path here (some servers
    // behind a proxy name their own host): requests never go elsewhere.
    QCOMPARE(hrefs, (QStringList{"/cal/a.ics", "/cal/f.ics", "/cal/g h.ics"}));
}

void DavClientTest::putCountsByInnerStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("etag");

    QTest::newRow("201 with an ETag") << 201 << QByteArray("ETag: \"e1\"\r\n") << QByteArray()
                                      << int(ServerOutcome::Done) << "\"e1\"";
    QTest::newRow("204 without one") << 204 << QByteArray() << QByteArray() << int(ServerOutcome::Done) << "";
    QTest::newRow("207 around a 412")
        << 207 << QByteArray()
        << QByteArray("<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/cal/a.ics</d:href>"
                      "<d:status>HTTP/1.1 412 Precondition Failed</d:status></d:response></d:multistatus>")
        << int(ServerOutcome::PreconditionFailed) << "";
    QTest::newRow("412") << 412 << QByteArray() << QByteArray() << int(ServerOutcome::PreconditionFailed) << "";
    QTest::newRow("507: no room") << 507 << QByteArray() << QByteArray() << int(ServerOutcome::Full) << "";
}

void DavClientTest::putCountsByInnerStatus()
{
    QFETCH(int, status);
    QFETCH(QByteArray, headers);
    QFETCH(QByteArray, body);
    QFETCH(int, outcome);
    QFETCH(QString, etag);

    StubServer stub;
    stub.answers = {{status, headers, body}};
    const auto client = clientOf(stub.url());
    QString got;
    QCOMPARE(int(client->create(QStringLiteral("/cal/a@zizidoza.ics"), "BEGIN:VCALENDAR", got).outcome), outcome);
    QCOMPARE(got, etag);
    QVERIFY(stub.seen[0].head.contains("If-None-Match: *"));
}

void DavClientTest::redirectsStayWithTheServer_data()
{
    QTest::addColumn<QString>("location"); // %1: the other server's port, %2: this one's
    QTest::addColumn<bool>("followed");
    QTest::newRow("same server, another path") << "http://127.0.0.1:%2/moved/" << true;
    QTest::newRow("relative") << "/moved/" << true;
    QTest::newRow("another loopback host") << "http://127.0.0.2:%1/moved/" << false;
    QTest::newRow("another port") << "http://127.0.0.1:%1/moved/" << false;
    QTest::newRow("another name for this host") << "http://localhost:%2/moved/" << false;
    QTest::newRow("scheme-relative elsewhere") << "//127.0.0.2:%1/moved/" << false;
}

// The password goes with every request: a redirect is followed only on the
// host and port it came from, else it is the answer.
void DavClientTest::redirectsStayWithTheServer()
{
    QFETCH(QString, location);
    QFETCH(bool, followed);
    StubServer here;
    StubServer elsewhere(location.contains(QLatin1String("127.0.0.2")) ? QHostAddress(QStringLiteral("127.0.0.2"))
                                                                       : QHostAddress::LocalHost);
    const QByteArray to = QString(location)
                              .replace(QLatin1String("%1"), QString::number(elsewhere.url().port()))
                              .replace(QLatin1String("%2"), QString::number(here.url().port()))
                              .toUtf8();
    here.answers = {{301, "Location: " + to + "\r\n", {}}, {207, {}, multistatus(member("/moved/a.ics", "\"1\""))}};
    elsewhere.answers = here.answers;
    elsewhere.answers.pop_front();
    const auto client = clientOf(here.url());
    client->setCollection(QStringLiteral("/moved/"));
    const Listing listing = client->changesSince(QString());
    QCOMPARE(listing.status.ok(), followed);
    QCOMPARE(here.seen.size(), size_t(followed ? 2 : 1));
    QVERIFY(elsewhere.seen.empty());
    if (followed)
        QVERIFY(here.seen[1].head.contains("Authorization: Basic " + QByteArray("alice:s3cret").toBase64()));
}

void DavClientTest::passwordGoesOnlyToSafeAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("safe");
    QTest::newRow("https") << "https://cal.example.com/dav/" << true;
    QTest::newRow("http loopback v4") << "http://127.0.0.1:5232/" << true;
    QTest::newRow("http loopback v4 other") << "http://127.3.4.5/" << true;
    QTest::newRow("http loopback v6") << "http://[::1]:8000/" << true;
    QTest::newRow("http localhost") << "http://localhost/" << true;
    QTest::newRow("http elsewhere") << "http://cal.example.com/" << false;
    QTest::newRow("http private network") << "http://192.168.1.2/" << false;
    QTest::newRow("another scheme") << "ftp://127.0.0.1/" << false;
}

void DavClientTest::passwordGoesOnlyToSafeAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, safe);
    QCOMPARE(safeAddress(QUrl(url)), safe);
    if (!safe) {
        const auto client = clientOf(QUrl(url));
        QCOMPARE(int(client->changesSince(QString()).status.outcome), int(ServerOutcome::Refused));
    }
}

void DavClientTest::shownAddressLeavesThePasswordOut_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no password") << "http://cal.example.com/dav/" << "http://cal.example.com/dav/";
    QTest::newRow("a user alone") << "http://alice@cal.example.com/" << "http://alice@cal.example.com/";
    QTest::newRow("user and password") << "http://alice:s3cret@cal.example.com/dav/" << "http://alice@cal.example.com/dav/";
    QTest::newRow("a broken host") << "http://alice:s3cret@exa mple.com/" << "http://alice@exa mple.com/";
    QTest::newRow("no scheme") << "alice:s3cret@cal.example.com" << "alice@cal.example.com";
    QTest::newRow("an @ in the password") << "https://alice:s3@cr@t@cal.example.com/" << "https://alice@cal.example.com/";
    QTest::newRow("an @ in the path only") << "https://cal.example.com/a:b@c" << "https://cal.example.com/a:b@c";
    QTest::newRow("a port, no user") << "https://cal.example.com:8443/" << "https://cal.example.com:8443/";
    QTest::newRow("not an address") << " cal example " << "cal example";
}

// A refusal shows the address back; a password typed into it stays out.
void DavClientTest::shownAddressLeavesThePasswordOut()
{
    QFETCH(QString, given);
    QFETCH(QString, shown);
    QCOMPARE(shownServerAddress(given), shown);
}

void DavClientTest::fingerprints_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("normal");
    const QString hex = QStringLiteral("0123456789abcdef").repeated(4);
    QString colons;
    for (int i = 0; i < hex.size(); i += 2)
        colons += (i ? QStringLiteral(":") : QString()) + hex.mid(i, 2).toUpper();
    QTest::newRow("hex") << hex << colons;
    QTest::newRow("colons") << colons << colons;
    QTest::newRow("too short") << hex.left(62) << "";
    QTest::newRow("not hex") << hex.left(63) + "g" << "";
}

void DavClientTest::fingerprints()
{
    QFETCH(QString, given);
    QFETCH(QString, normal);
    QCOMPARE(normalFingerprint(given), normal);
}

QTEST_GUILESS_MAIN(DavClientTest)
#include "tst_davclient.moc"
