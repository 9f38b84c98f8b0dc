#include "shellrules/SyncAddress.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

bool loopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6))
        return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

} // namespace

QUrl syncServerAddress(const QString& given)
{
    QString text = given.trimmed();
    if (text.isEmpty())
        return {};
    if (!text.contains(QStringLiteral("://")))
        text = QStringLiteral("https://") + text;
    return QUrl(text, QUrl::StrictMode);
}

QString shownServerAddress(const QString& given)
{
    // By the text, not by QUrl: an address too broken to parse may still hold
    // one. The user information ends at the authority's last "@"; the password
    // is what follows its first ":".
    QString text = given.trimmed();
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    qsizetype end = text.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = text.indexOf(stop, start);
        if (at >= 0)
            end = std::min(end, at);
    }
    const qsizetype userEnd = text.lastIndexOf(QLatin1Char('@'), end - 1);
    if (userEnd < start)
        return text;
    const qsizetype colon = text.indexOf(QLatin1Char(':'), start);
    if (colon >= 0 && colon < userEnd)
        text.remove(colon, userEnd - colon);
    return text;
}

bool safeAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && loopbackHost(url.host());
}

QString normalFingerprint(const QString& text)
{
    QString hex = text;
    hex.remove(QLatin1Char(':'));
    hex = hex.trimmed().toUpper();
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{64}$"));
    if (!form.match(hex).hasMatch())
        return {};
    QStringList pairs;
    for (int i = 0; i < hex.size(); i += 2)
        pairs << hex.mid(i, 2);
    return pairs.join(QLatin1Char(':'));
}
