#pragma once

#include <string_view>

// The marker that stands for a double quote in a pattern, "#引号", in code page 936.
inline constexpr std::string_view kQuoteMarker = "#\xD2\xFD\xBA\xC5";
