#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "MatchCollection.h"
#include "RegexFailure.h"
#include "Text.h"

struct pcre2_real_code_16;

// A compiled pattern with the options it was compiled with. Immutable once made: execute() may
// run on several threads at once, each run using its own match state.
//
// The pattern is compiled twice: as it is, for speed, and with a callout before every item, so
// that a run can look at its stop token at every step of the engine's work. execute() searches
// with the first in calls that each try a bounded number of start positions with a small
// backtracking budget; a position that needs more is tried alone with the second.
struct RegexEngine {
    struct NamedGroup {
        std::u16string name;
        int number;
    };
    struct Options {
        bool ignoreCase = true;
        bool multiline = true;
        bool global = true;
    };

    // Per start position: the backtracking limit, for JIT-compiled code and for the interpreter
    // that runs where JIT is not available or the pattern asks for it with (*NO_JIT); either
    // ends catastrophic backtracking within about 0.25 s of the checked code. Then the bounds of
    // the stack the JIT-compiled code runs on: address space is reserved up to the maximum, memory
    // is used as the stack grows. A group repeated over 10 MB needs a few hundred megabytes.
    static constexpr std::uint32_t kMatchLimit = 10'000'000;
    static constexpr std::uint32_t kInterpretedMatchLimit = 4'000'000;
    static constexpr std::size_t kJitStackStart = 32 * 1024;
    static constexpr std::size_t kJitStackMax = std::size_t{1} << 30;

    // Compiles pattern. Never null: the engine always holds the pattern and the options; its code
    // is null when the pattern is not valid, and then failure says why (Kind::Compile with message,
    // offset, code and reason, or Kind::Cancelled when stop was already requested). On success
    // failure is left unchanged.
    static std::shared_ptr<const RegexEngine> compile(const Text& pattern, Options options,
                                                      const std::stop_token& stop,
                                                      RegexFailure& failure);

    // Lists the matches of the pattern in subject, left to right and not overlapping (only the
    // first without options.global). Null when there is no code, when a match step fails, or when
    // stop is requested; failure then says why. A stop request ends the run within a few
    // milliseconds of engine work, whatever the subject; for a pattern without checkedCode, within
    // one start position's work, which the backtracking limit bounds (about 0.3 s). REQUIRES:
    // subject is not null.
    std::shared_ptr<const MatchCollection> execute(std::shared_ptr<const std::u16string> subject,
                                                   const std::stop_token& stop,
                                                   RegexFailure& failure) const;

    bool valid() const { return code != nullptr; }

    struct CodeFree {
        void operator()(pcre2_real_code_16* code) const;
    };

    Text pattern;  // the pattern as given to the engine (after the quote step)
    Options options;
    std::unique_ptr<pcre2_real_code_16, CodeFree> code;  // null when the pattern is not valid
    // The same pattern with a callout before every item; null when code is, and when only code
    // fits in the engine's size limit (then code stands in for it, without callouts).
    std::unique_ptr<pcre2_real_code_16, CodeFree> checkedCode;
    int groupCount = 0;
    // The named capture groups, in the order of their numbers, with their names as the pattern
    // wrote them; empty for a pattern without named groups.
    std::vector<NamedGroup> groupNames;
    bool jitCompiled = false;  // whether checkedCode runs JIT-compiled
    // False when searching in windows of start positions would change what the pattern means
    // (\G asserts the start of the search); every call then uses checkedCode.
    bool windowed = true;
};
