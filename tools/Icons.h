#pragma once
// The drawings of the two icons, 32 × 32, in ARGB32: alpha 0 where the
// screen is to show through, 255 elsewhere (icons carry a 1-bit mask, so no
// pixel is half transparent).

#include <QImage>

namespace faces {

inline constexpr int kIconSize = 32;

// The program icon: a calendar sheet under a round clock face.
QImage programIcon();

// The same, drawn in black and white only, for the 2-colour image.
QImage programIconMono();

// The about box's icon: a calendar grid beside a list sheet, in at most 16 colours.
QImage aboutIcon();

} // namespace faces
