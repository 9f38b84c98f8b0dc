#include "shellrules/SiteAddress.h"

#include <QRegularExpression>

namespace {

// A scheme as URLs spell it, up to its colon.
const QRegularExpression kScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));

// A bare address: a host name with at least one dot (letters, digits and
// hyphens between the dots, no label starting or ending with a hyphen), an
// optional port, then optionally a path, query or fragment.
const QRegularExpression kBareAddress(
    QStringLiteral(R"(^(?:[\p{L}\p{N}](?:[\p{L}\p{N}-]*[\p{L}\p{N}])?\.)+[\p{L}\p{N}](?:[\p{L}\p{N}-]*[\p{L}\p{N}])?)"
                   R"((?::[0-9]{1,5})?(?:[/?#].*)?$)"));

std::optional<QUrl> strictWebUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QUrl> webAddress(const QString& text)
{
    const QString address = text.trimmed();
    if (address.isEmpty() || address.contains(QLatin1Char('\\')))
        return std::nullopt;
    // A bare address is tried first: "www.example.com:8080" would read as a
    // scheme "www.example.com" otherwise.
    if (kBareAddress.match(address).hasMatch())
        return strictWebUrl(QStringLiteral("http://") + address);
    if (kScheme.match(address).hasMatch())
        return strictWebUrl(address);
    return std::nullopt;
}
