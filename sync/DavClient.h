#pragma once
// A CalDAV client (RFC 4791, RFC 6578) on Qt Network, one request at a time:
// each call waits for its answer in an event loop of its own, so the sync
// program reads as the steps it takes.
//
// Safety of the connection: only https, or plain http to this machine's
// loopback addresses (a local server, a tunnel). A certificate the system
// does not trust is accepted only when its SHA-256 fingerprint is the one the
// user chose to trust; the password goes with each request (Basic), never to
// another host (redirects stay on the host they started on).

#include "shellrules/SyncAddress.h"
#include "sync/CalendarServer.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkReply;

struct DavAccount {
    QUrl server;            // where discovery starts, or the calendar itself
    QString user;
    QString password;       // in memory only
    QString trustedCertificate; // SHA-256 fingerprint (hex, colons or not); empty: the system's trust only
};

struct HttpAnswer {
    int status = 0;          // 0: no answer (see status.outcome)
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    ServerStatus failure;    // set when there was no HTTP answer, or a certificate refused
    QString certificate;     // the fingerprint the server showed, when it was not trusted
    QByteArray header(const QByteArray& name) const;
};

struct FoundCalendar {
    QString path;
    QString displayName;
};

struct Discovery {
    ServerStatus status;
    QString certificate; // set with ServerOutcome::Certificate: the fingerprint to show
    QString home;        // the calendar home's path
    std::vector<FoundCalendar> calendars; // those that hold events
};

class DavClient final : public CalendarServer {
public:
    explicit DavClient(DavAccount account);
    ~DavClient() override;

    // Finds the user's calendars: the address itself when it is one, else
    // through /.well-known/caldav, current-user-principal and calendar-home-set.
    Discovery discover();
    // Makes a calendar named `displayName` in `home`; its path in `path`.
    ServerStatus makeCalendar(const QString& home, const QString& displayName, QString& path);

    // The calendar the rest works on: a path on the account's server.
    void setCollection(const QString& path);

    Listing changesSince(const QString& token) override;
    Fetched fetch(const QStringList& hrefs, bool all) override;
    ServerStatus create(const QString& href, const QByteArray& body, QString& etag) override;
    ServerStatus remove(const QString& href, const QString& etag) override;
    QString memberHref(const QString& name) const override;

private:
    // Sends one request; redirects on the same host are followed, a 503 asking
    // for a short wait is waited out.
    HttpAnswer send(const QByteArray& method, const QString& path, const QByteArray& body,
                    const QList<QPair<QByteArray, QByteArray>>& headers);
    QUrl urlOf(const QString& path) const;
    HttpAnswer sendOnce(const QByteArray& method, const QUrl& url, const QByteArray& body,
                        const QList<QPair<QByteArray, QByteArray>>& headers);
    ServerStatus statusOf(const HttpAnswer& answer, bool onCollection) const;
    Listing propfindListing();

    DavAccount m_account;
    QString m_collection;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
