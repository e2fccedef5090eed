#pragma once

#include <optional>

#include "Text.h"

// Shown when a keyword, or the expression itself, is missing (UTF-8).
inline constexpr const char* kMissingKeywordMessage = "缺少前/后关键词，无法生成表达式句";

// front + "(.*?)" + back, the keywords taken as typed (not escaped); nullopt when either keyword
// is empty.
std::optional<Text> buildExpression(const Text& front, const Text& back);
