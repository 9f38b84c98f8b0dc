#pragma once
// Which favourite addresses are handed to the browser. A favourite is a web
// site: an http or https address, or a bare one such as www.example.com, which
// is opened as http. Anything else (a file path, a program, another scheme such
// as javascript: or file:) is not a web site and is never opened.

#include <QString>
#include <QUrl>

#include <optional>

// The address to open for the text a favourite holds, or std::nullopt when the
// text is not a web address. Spaces around the text are ignored.
std::optional<QUrl> webAddress(const QString& text);
