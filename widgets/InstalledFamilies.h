#pragma once
// The faces of a font request that this machine has.

#include <QStringList>

// `preferred` from its first installed face on, the faces after it standing in
// for the glyphs that one lacks; the whole list when none is installed. A face
// counts under any of its names (the Japanese name of a face as well as its
// English one).
//
// Qt looks for a requested face that is not installed among fontconfig's
// fallbacks, for each script a text holds (digits, kanji, hiragana and katakana
// in one caption), before it turns to the next face asked for. Leaving absent
// faces out of the request gets the same face and the same fallbacks for
// missing glyphs without those searches.
QStringList installedFamilies(const QStringList& preferred);
