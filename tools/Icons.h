#pragma once
// The drawings of the two icons, 32 × 32, in ARGB32: alpha 0 where the
// screen is to show through, 255 elsewhere (icons carry a 1-bit mask, so no
// pixel is half transparent).

#include <QImage>

namespace faces {

inline constexpr int kIconSize = 32;

// The program icon: a calendar sheet under a round clock face.
QImage programIcon();

// The same drawing at `size` × `size` pixels, for the desktop's icon theme. At
// 32 it is programIcon() itself; other sizes keep their smooth edges (alpha
// between 0 and 255), which PNG images can hold.
QImage programIconAt(int size);

// The sizes the icon theme gets.
inline constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The same, drawn in black and white only, for the 2-colour image.
QImage programIconMono();

// The about box's icon: a calendar grid beside a list sheet, in at most 16 colours.
QImage aboutIcon();

} // namespace faces
