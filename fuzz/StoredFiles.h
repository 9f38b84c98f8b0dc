#pragma once
// Every kind of file the program stores, decoded from arbitrary bytes exactly as
// the program reads it, and the properties that must hold for any bytes at all.
// Shared by the fuzz targets and by the test that replays their corpus and every
// input that ever broke a property.

#include <QByteArray>
#include <QString>

#include <array>

namespace storedfiles {

enum class Kind { Day, Marks, Settings, Favourites, Skin };

inline constexpr std::array kAllKinds = {Kind::Day, Kind::Marks, Kind::Settings, Kind::Favourites, Kind::Skin};

// "day", "marks", "settings", "favourites", "skin".
const char* kindName(Kind kind);

// Decodes `bytes` into a cleared value of the kind, as a read of the file does.
// Returns the number of texts that came out non-empty, so the work cannot be
// optimised away.
int decodeAs(Kind kind, const QByteArray& bytes);

// Decodes `bytes`, encodes the value and decodes that again. The second value
// must equal the first with every character code page 932 cannot hold (only
// the replacement character, which stands for bytes that were not code page
// 932) written as "?", and encoding the second value must give the same bytes
// again. Returns an empty string when all of that holds, else what broke.
QString roundTripFailure(Kind kind, const QByteArray& bytes);

} // namespace storedfiles
