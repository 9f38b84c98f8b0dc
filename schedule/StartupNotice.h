#pragma once
// The start-up list of the day's entries.

#include "schedule/DayRecord.h"

#include <QString>

#include <optional>

// The notice for `day`: "今日の予定です。", a line break, then for each slot up
// to the first empty heading a line break and "<hour>時<minute>分   <heading>",
// the times as stored. std::nullopt when the first heading is empty, whatever
// later slots hold.
std::optional<QString> startupNoticeText(const DayRecord& day);
