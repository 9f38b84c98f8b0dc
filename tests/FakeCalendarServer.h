#pragma once
// A calendar collection in memory, answering as a CalDAV server does
// (CalendarServer.h), with faults to order: what a real server does only in a
// race (a 412 between listing and writing) or when it fails part-way.

#include "sync/CalendarServer.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>

class FakeCalendarServer final : public CalendarServer {
public:
    std::map<QString, Body> events; // by href
    int requests = 0;
    // Whether a PUT answers with the new ETag (a server that rewrites what it
    // is sent may give none).
    bool etagOnCreate = true;
    // Called before each fetch ("REPORT"), create ("PUT") or remove ("DELETE"); a
    // status returned is the answer instead.
    std::function<std::optional<ServerStatus>(const QString& method, const QString& href)> fault;

    // An event put there by another client.
    void put(const QString& href, const QByteArray& body)
    {
        events[href] = {QStringLiteral("\"%1\"").arg(++m_version), body};
        ++m_token;
    }
    void erase(const QString& href)
    {
        events.erase(href);
        m_removed.push_back(href);
        ++m_token;
    }

    Listing changesSince(const QString& token) override
    {
        ++requests;
        Listing listing;
        listing.token = QString::number(m_token);
        if (token == listing.token)
            return listing;
        listing.full = true; // this fake lists everything for any older token
        for (const auto& [href, body] : events)
            listing.members.push_back({href, body.etag, false});
        return listing;
    }
    Fetched fetch(const QStringList& hrefs, bool all) override
    {
        ++requests;
        Fetched fetched;
        if (fault)
            if (const std::optional<ServerStatus> status = fault(QStringLiteral("REPORT"), QString())) {
                fetched.status = *status;
                return fetched;
            }
        for (const auto& [href, body] : events)
            if (all || hrefs.contains(href))
                fetched.bodies[href] = body;
        return fetched;
    }
    ServerStatus create(const QString& href, const QByteArray& body, QString& etag) override
    {
        ++requests;
        if (fault)
            if (const std::optional<ServerStatus> status = fault(QStringLiteral("PUT"), href))
                return *status;
        if (events.count(href))
            return {ServerOutcome::PreconditionFailed, QStringLiteral("HTTP 412")};
        put(href, body);
        if (etagOnCreate)
            etag = events[href].etag;
        return {};
    }
    ServerStatus remove(const QString& href, const QString& etag) override
    {
        ++requests;
        if (fault)
            if (const std::optional<ServerStatus> status = fault(QStringLiteral("DELETE"), href))
                return *status;
        const auto it = events.find(href);
        if (it == events.end())
            return {ServerOutcome::NotFound, QStringLiteral("HTTP 404")};
        if (it->second.etag != etag)
            return {ServerOutcome::PreconditionFailed, QStringLiteral("HTTP 412")};
        erase(href);
        return {};
    }
    QString memberHref(const QString& name) const override { return QStringLiteral("/cal/") + name; }

private:
    int m_version = 0;
    int m_token = 0;
    std::vector<QString> m_removed;
};
