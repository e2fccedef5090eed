#pragma once

#include <string_view>

#include <QString>

#include "RegexFailure.h"

// What the user is told about a failed run. Pure functions; any thread.

// The reason of a failed run, for a message's second part: the reason, the place of a pattern
// error with an excerpt of the pattern, or where in subject (the searched text) a limit was
// exceeded. Empty for Kind::None and Kind::Cancelled.
QString failureDetail(const RegexFailure& failure, std::u16string_view subject);

// The same on one line, for the status bar: "正则创建失败：" and the reason with its place.
QString failureSummary(const RegexFailure& failure, std::u16string_view subject);
