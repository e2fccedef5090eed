#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

#include "MatchCollection.h"
#include "RegexClass.h"
#include "Text.h"

struct pcre2_real_code_16;

// A compiled pattern with the options it was compiled with. Immutable once made: execute() may
// run on several threads at once, each run using its own match state.
struct RegexEngine {
    struct Options {
        bool ignoreCase = true;
        bool multiline = true;
        bool global = true;
    };

    // Per match step (one call into the engine): the backtracking limit, for JIT-compiled code and
    // for the interpreter that runs where JIT is not available, and the bounds of the stack the
    // JIT-compiled code runs on.
    static constexpr std::uint32_t kMatchLimit = 100'000'000;
    static constexpr std::uint32_t kInterpretedMatchLimit = 10'000'000;
    static constexpr std::size_t kJitStackStart = 32 * 1024;
    static constexpr std::size_t kJitStackMax = 8 * 1024 * 1024;

    // Compiles pattern. Never null: the engine always holds the pattern and the options; its code
    // is null when the pattern is not valid, and then failure says why (Kind::Compile, or
    // Kind::Cancelled when stop was already requested). On success failure is left unchanged.
    static std::shared_ptr<const RegexEngine> compile(const Text& pattern, Options options,
                                                      const std::stop_token& stop,
                                                      RegexFailure& failure);

    // Lists the matches of the pattern in subject, left to right and not overlapping (only the
    // first without options.global). Null when there is no code, when a match step fails, or when
    // stop is requested; failure then says why. REQUIRES: subject is not null.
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
    int groupCount = 0;
    bool jitCompiled = false;
};
