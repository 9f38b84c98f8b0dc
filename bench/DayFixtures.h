#pragma once
// Day records of known shape for the benchmarks and the fixture generator: what
// an ordinary day holds, a day filled to the entry limit, and the largest day the
// file format can hold. Each is deterministic, so runs compare like with like.

#include "schedule/DayRecord.h"

// A few entries with short headings and a line or two of content.
DayRecord ordinaryDay(int seed = 0);

// kMaxEntries entries, each with a heading and a paragraph of content: a full day.
DayRecord fullDay();

// Every one of the 31 slots filled, each content as close to the 65535-byte limit
// of a text as whole double-byte characters allow: the largest day file.
DayRecord largestDay();
