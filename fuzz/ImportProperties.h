#pragma once
// What an import must hold on any bytes: planning writes nothing, applying
// writes only what the plan said, and applying the same file again adds nothing.

#include <QByteArray>
#include <QString>

namespace importproperties {

// Plans and applies `ics` onto an in-memory set of days (one day already full,
// one holding an entry) and returns the first property broken, or an empty text.
QString failure(const QByteArray& ics);

} // namespace importproperties
