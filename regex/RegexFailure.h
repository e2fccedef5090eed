#pragma once

#include <string>

// Why a 创建 of the regex class returned false.
struct RegexFailure {
    enum class Kind {
        None,        // the last 创建 succeeded, or there was none
        Compile,     // the pattern is not valid: message and offset, code, reason and place
        MatchLimit,  // a match step exceeded the backtracking limit
        DepthLimit,  // a match step exceeded the JIT stack or depth limit
        Cancelled,   // the stop token given to setStopToken was triggered
        Other,       // any other engine error: message
    };
    Kind kind = Kind::None;
    std::string message;  // UTF-8, the engine's own words
    int offset = -1;      // for Compile: UTF-16 units of the pattern after the quote step, else -1
    // For MatchLimit and DepthLimit: the UTF-16 offset in the subject where the match attempt
    // that exceeded the limit started; else -1.
    int subjectOffset = -1;

    // For Compile only. code is PCRE2's error code (0 for a character that code page 936
    // lacks); reason says what is wrong, in Chinese where the table has the code, else in the
    // engine's words. position counts the characters of the pattern as given before the place of
    // the error: a line break (CR LF) is one, and so is each character of a "#引号" marker;
    // excerpt is a few characters around that place with the place marked.
    int code = 0;
    std::u16string reason{};
    int position = -1;
    std::u16string excerpt{};
};
