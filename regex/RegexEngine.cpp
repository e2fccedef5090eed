#include "RegexEngine.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "FailureReason.h"
#include "PatternTranslation.h"

namespace {

// Quick calls try at most kWindow start positions, each within small limits: kQuickMatchLimit
// backtracking steps, a JIT stack of at most kQuickJitStackMax and (for the interpreter) a heap
// of at most kQuickHeapLimitKiB. Such a call returns within milliseconds, so the stop token,
// looked at between calls, is honoured in time. A position that needs more is tried again alone
// with the checked code, whose callouts look at the stop token at every step, within the full
// limits.
constexpr std::size_t kWindow = 1024;
constexpr std::uint32_t kQuickMatchLimit = 4096;
constexpr std::size_t kQuickJitStackMax = 256 * 1024;
constexpr std::uint32_t kQuickHeapLimitKiB = 1024;
constexpr std::uint32_t kHeapLimitKiB = 256 * 1024;

struct Pcre2Free {
    void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
    void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
    void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
    void operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Pcre2Free>;

PCRE2_SPTR units(std::u16string_view s) {
    return reinterpret_cast<PCRE2_SPTR>(s.data());
}

// The name table of code, with the names that the translation changed given back as written.
std::vector<RegexEngine::NamedGroup> namedGroups(const pcre2_code* code,
                                                 const PatternTranslation& translation) {
    std::uint32_t count = 0;
    std::uint32_t entrySize = 0;
    PCRE2_SPTR table = nullptr;
    if (pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &count) != 0 || count == 0 ||
        pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize) != 0 ||
        pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table) != 0) {
        return {};
    }
    std::vector<RegexEngine::NamedGroup> names;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each entry: the group number in the first unit, then the name ending in a zero.
        const PCRE2_SPTR entry = table + static_cast<std::size_t>(i) * entrySize;
        std::u16string name(reinterpret_cast<const char16_t*>(entry + 1));
        for (const auto& [written, given] : translation.renamedGroups) {
            if (given == name) {
                name = written;
                break;
            }
        }
        names.push_back({std::move(name), static_cast<int>(entry[0])});
    }
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return a.number < b.number; });
    return names;
}

std::string toUtf8(std::u16string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string errorText(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, std::size(buffer));
    if (length < 0) {
        const std::string number = std::to_string(code);
        return u"PCRE2 error " + std::u16string(number.begin(), number.end());
    }
    return {reinterpret_cast<const char16_t*>(buffer), static_cast<std::size_t>(length)};
}

std::string errorMessage(int code) {
    return toUtf8(errorText(code));
}

RegexFailure compileFailure(int code, int offset) {
    RegexFailure failure{RegexFailure::Kind::Compile, errorMessage(code), offset};
    failure.code = code;
    failure.reason = chineseCompileReason(code);
    if (failure.reason.empty()) {
        failure.reason = errorText(code);
    }
    return failure;
}

RegexFailure failureOf(int code) {
    using Kind = RegexFailure::Kind;
    switch (code) {
        case PCRE2_ERROR_MATCHLIMIT:
            return {Kind::MatchLimit, errorMessage(code)};
        case PCRE2_ERROR_JIT_STACKLIMIT:
        case PCRE2_ERROR_DEPTHLIMIT:
        case PCRE2_ERROR_HEAPLIMIT:
            return {Kind::DepthLimit, errorMessage(code)};
        default:
            return {Kind::Other, errorMessage(code)};
    }
}

RegexFailure cancelled() {
    return {RegexFailure::Kind::Cancelled, {}};
}

// Whether a quick call failed only because a position needs more than the quick limits.
bool needsFullLimits(int rc) {
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT ||
           rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT;
}

// What the checked code's callouts look at and record.
struct CalloutState {
    std::stop_token stop;
    std::size_t attemptStart = 0;  // where the current match attempt started
};

int stopCallout(pcre2_callout_block* block, void* data) {
    auto* state = static_cast<CalloutState*>(data);
    state->attemptStart = block->start_match;
    return state->stop.stop_requested() ? PCRE2_ERROR_CALLOUT : 0;
}

// Whether the pattern uses \G, which asserts the offset a search starts at. Text between \Q and
// \E may make this true without need; that only costs speed.
bool assertsSearchStart(std::u16string_view pattern) {
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] == u'\\') {
            if (pattern[i + 1] == u'G') {
                return true;
            }
            ++i;
        }
    }
    return false;
}

// The first start position at or after p: never the second unit of a surrogate pair.
std::size_t startAt(std::u16string_view subject, std::size_t p) {
    if (p > 0 && p < subject.size() && subject[p] >= 0xDC00 && subject[p] <= 0xDFFF &&
        subject[p - 1] >= 0xD800 && subject[p - 1] <= 0xDBFF) {
        return p + 1;
    }
    return p;
}

// Where the search goes on after an empty match ending at end: one unit further, as JavaScript's
// global exec does, except that a surrogate pair is one character (a start inside one is not
// allowed with PCRE2_NO_UTF_CHECK).
std::size_t afterEmptyMatch(std::u16string_view subject, std::size_t end) {
    return startAt(subject, end + 1);
}

}  // namespace

void RegexEngine::CodeFree::operator()(pcre2_real_code_16* code) const {
    pcre2_code_free(code);
}

std::shared_ptr<const RegexEngine> RegexEngine::compile(const Text& pattern, Options options,
                                                        const std::stop_token& stop,
                                                        RegexFailure& failure) {
    auto engine = std::make_shared<RegexEngine>();
    engine->pattern = pattern;
    engine->options = options;
    if (stop.stop_requested()) {
        failure = cancelled();
        return engine;
    }

    Owned<pcre2_compile_context> context(pcre2_compile_context_create(nullptr));
    if (!context) {
        failure = failureOf(PCRE2_ERROR_NOMEMORY);
        return engine;
    }
    // CR, LF and CR LF end a line, so "." never matches CR or LF. The other options give
    // JavaScript's readings: \u and \x escapes, a letter after "\" that names nothing as the
    // letter, "$" only at the very end without multiline, "^" with multiline also after a line
    // break at the very end, "[]" and "[^]", and a back reference to an unset group matching the
    // empty string. Searching in windows needs the offset limit.
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
    pcre2_set_compile_extra_options(context.get(),
                                    PCRE2_EXTRA_ALT_BSUX | PCRE2_EXTRA_BAD_ESCAPE_IS_LITERAL);
    std::uint32_t flags = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_CIRCUMFLEX |
                          PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF |
                          PCRE2_USE_OFFSET_LIMIT;
    if (options.ignoreCase) {
        flags |= PCRE2_CASELESS;
    }
    if (options.multiline) {
        flags |= PCRE2_MULTILINE;
    }

    const PatternTranslation translation = translatePattern(textToUtf16(pattern));
    if (translation.endsInBackslash) {
        failure =
            compileFailure(PCRE2_ERROR_END_BACKSLASH,
                           static_cast<int>(translation.sourceOffset(translation.pattern.size())));
        return engine;
    }
    std::u16string_view translated = translation.pattern;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(units(translated), translated.size(), flags, &error, &offset, context.get());
    if (code == nullptr) {
        // Without the suffix, which can only change how an invalid pattern fails.
        translated = translated.substr(0, translation.suffixStart);
        code = pcre2_compile(units(translated), translated.size(), flags, &error, &offset,
                             context.get());
    }
    if (code == nullptr) {
        std::size_t place = translation.sourceOffset(offset);
        // A missing ")" or "]" is the fault of the bracket left open, not of the end.
        if (error == PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS &&
            !translation.unclosedGroups.empty()) {
            place = translation.unclosedGroups.back();
        } else if (error == PCRE2_ERROR_MISSING_SQUARE_BRACKET &&
                   translation.unclosedClass != std::u16string::npos) {
            place = translation.unclosedClass;
        }
        failure = compileFailure(error, static_cast<int>(place));
        return engine;
    }
    engine->code.reset(code);
    // The callouts make the compiled pattern about three times as large; a pattern that fits only
    // without them runs without them.
    pcre2_code* checked = pcre2_compile(units(translated), translated.size(),
                                        flags | PCRE2_AUTO_CALLOUT, &error, &offset, context.get());
    if (checked == nullptr && error != PCRE2_ERROR_PATTERN_TOO_LARGE) {
        engine->code.reset();
        failure = failureOf(error);
        return engine;
    }
    engine->checkedCode.reset(checked);

    // pcre2_jit_compile also succeeds without compiling when the pattern starts with (*NO_JIT);
    // only the size of the compiled code tells. The checked code's limit depends on it.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    if (checked != nullptr) {
        pcre2_jit_compile(checked, PCRE2_JIT_COMPLETE);
    }
    std::size_t jitSize = 0;
    engine->jitCompiled = pcre2_pattern_info(checked != nullptr ? checked : code,
                                             PCRE2_INFO_JITSIZE, &jitSize) == 0 &&
                          jitSize > 0;
    std::uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    engine->groupCount = static_cast<int>(groups);
    engine->groupNames = namedGroups(code, translation);
    engine->windowed = !assertsSearchStart(translated);
    return engine;
}

std::shared_ptr<const MatchCollection> RegexEngine::execute(
    std::shared_ptr<const std::u16string> subject, const std::stop_token& stop,
    RegexFailure& failure) const {
    if (!code) {
        return nullptr;
    }
    // Match numbers and positions are ints for the callers.
    if (subject->size() > static_cast<std::size_t>(INT_MAX)) {
        failure = {RegexFailure::Kind::Other, "the text is too long"};
        return nullptr;
    }

    // The match state is per run: the code is shared by every copy of the regex object.
    Owned<pcre2_match_context> quick(pcre2_match_context_create(nullptr));
    Owned<pcre2_match_context> checked(pcre2_match_context_create(nullptr));
    Owned<pcre2_jit_stack> quickStack(
        pcre2_jit_stack_create(kJitStackStart, kQuickJitStackMax, nullptr));
    // The checked code's stack reserves much address space: it is made when first needed.
    Owned<pcre2_jit_stack> stack;
    Owned<pcre2_match_data> data(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    if (!quick || !checked || !quickStack || !data) {
        failure = failureOf(PCRE2_ERROR_NOMEMORY);
        return nullptr;
    }
    pcre2_set_match_limit(quick.get(), kQuickMatchLimit);
    pcre2_set_heap_limit(quick.get(), kQuickHeapLimitKiB);
    pcre2_jit_stack_assign(quick.get(), nullptr, quickStack.get());
    pcre2_set_match_limit(checked.get(), jitCompiled ? kMatchLimit : kInterpretedMatchLimit);
    pcre2_set_heap_limit(checked.get(), kHeapLimitKiB);
    CalloutState callout{stop};
    pcre2_set_callout(checked.get(), stopCallout, &callout);

    const std::u16string_view text = *subject;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    const auto pairs = static_cast<std::size_t>(groupCount) + 1;
    std::vector<std::uint32_t> spans;
    // PCRE2 must not be given ill-formed UTF-16 without a check, and its own check reads the
    // whole rest of the subject on every call. Our check reads it once, several times faster; an
    // ill-formed subject goes to PCRE2's check in the first call, which fails with its reason.
    std::uint32_t matchFlags = isWellFormedUtf16(text) ? PCRE2_NO_UTF_CHECK : 0;
    const auto search = [&](const pcre2_code* c, pcre2_match_context* context, std::size_t start,
                            std::size_t lastStart) {
        pcre2_set_offset_limit(context, lastStart);
        const int rc =
            pcre2_match(c, units(text), text.size(), start, matchFlags, data.get(), context);
        matchFlags = PCRE2_NO_UTF_CHECK;
        return rc;
    };
    const auto searchChecked = [&](std::size_t start, std::size_t lastStart) {
        if (!stack) {
            stack.reset(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr));
            if (!stack) {
                return static_cast<int>(PCRE2_ERROR_NOMEMORY);
            }
            pcre2_jit_stack_assign(checked.get(), nullptr, stack.get());
        }
        return search(checkedCode ? checkedCode.get() : code.get(), checked.get(), start,
                      lastStart);
    };

    // After a quick call that failed for its limits the window shrinks to one position, to find
    // the one that needs the full limits; then it grows back.
    std::size_t window = kWindow;
    std::size_t start = 0;
    while (start <= text.size()) {
        if (stop.stop_requested()) {
            failure = cancelled();
            return nullptr;
        }
        int rc;
        std::size_t lastStart = text.size();
        if (!windowed) {
            rc = searchChecked(start, lastStart);
        } else {
            lastStart = std::min(lastStart, start + window - 1);
            rc = search(code.get(), quick.get(), start, lastStart);
            if (needsFullLimits(rc) && window > 1) {
                window = 1;
                continue;
            }
            if (needsFullLimits(rc)) {
                rc = searchChecked(start, lastStart);
            } else {
                window = std::min(kWindow, 2 * window);
            }
        }
        if (rc == PCRE2_ERROR_CALLOUT && stop.stop_requested()) {
            failure = cancelled();
            return nullptr;
        }
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (lastStart >= text.size()) {
                break;
            }
            start = startAt(text, lastStart + 1);
            continue;
        }
        if (rc < 0) {
            failure = failureOf(rc);
            // Only the checked code, whose callouts record the attempt, runs to a limit.
            if (failure.kind == RegexFailure::Kind::MatchLimit ||
                failure.kind == RegexFailure::Kind::DepthLimit) {
                failure.subjectOffset = static_cast<int>(callout.attemptStart);
            }
            return nullptr;
        }
        // rc is one more than the highest group that was set; the pairs after it are unset.
        for (std::size_t g = 0; g < pairs; ++g) {
            const bool set = g < static_cast<std::size_t>(rc) && ovector[2 * g] != PCRE2_UNSET;
            spans.push_back(set ? static_cast<std::uint32_t>(ovector[2 * g])
                                : MatchCollection::kUnset);
            spans.push_back(set ? static_cast<std::uint32_t>(ovector[2 * g + 1])
                                : MatchCollection::kUnset);
        }
        if (!options.global) {
            break;
        }
        const std::size_t end = ovector[1];
        start = end == ovector[0] ? afterEmptyMatch(text, end) : end;
    }
    return std::make_shared<const MatchCollection>(std::move(subject), groupCount,
                                                   std::move(spans));
}
