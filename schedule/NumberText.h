#pragma once
// The number text of an hour or a minute: the decimal text of the number that
// a field's text begins with.

#include <QString>

// Reads the number `text` begins with as a general decimal number and writes it
// back in canonical form.
//
// Reading: leading blanks (space, tab, line breaks, the ideographic space) are
// skipped, then come an optional sign, digits with at most one decimal
// point (at least one digit on either side of it), and an optional exponent
// ("e" or "E", an optional sign, at least one digit). Reading stops at the first
// character that does not continue the number; a text with no leading number
// reads as 0. Digits are ASCII or full-width (U+FF10 to U+FF19), each read as
// the digit it is, mixed as they come; the sign, the point and the exponent
// letter count only in their ASCII form. A number too large for a double reads
// as the largest one of its sign; one too small reads as 0.
//
// Writing: up to 15 significant digits, no leading zeros, no plus sign, no
// trailing zeros after the point, no trailing point, "." as the point, whatever
// the locale. Numbers of 1E+15 or more, or below 0.0001, are written with an
// exponent ("1E+15", "1E-05"). Zero is always "0", never "-0".
//
//   "07" -> "7"   "" -> "0"   "5x" -> "5"   ".5" -> "0.5"   "-3" -> "-3"
//   "１５" -> "15"   "1５" -> "15"
QString numberText(const QString& text);

// The value of `number`, a number text as numberText() writes it, when it is a
// whole number from 0 to `last`; -1 otherwise. Number texts are canonical ("7",
// never "07" or "7.0"), so such a text is also what a reminder matches against
// the clock.
int wholeNumberUpTo(const QString& number, int last);
