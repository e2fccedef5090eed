#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Texts that tell users why a pattern failed. Pure functions; any thread.

// PCRE2's compile error `code` in Chinese; empty for the codes users of this tool cannot meet
// (internal errors, options it never sets), for which the engine's English message stands.
std::u16string_view chineseCompileReason(int code);

// Up to ten characters of pattern on either side of unit `place`, with "【此处】" at the place,
// "…" where the pattern goes on and "↵" for each line break (CR LF, CR or LF).
std::u16string failureExcerpt(std::u16string_view pattern, std::size_t place);
