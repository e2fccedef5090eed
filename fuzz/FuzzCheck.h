#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "Text.h"

// Property checks for the fuzz targets. A property that does not hold prints the call, what came
// back and what was expected, then aborts, so that libFuzzer keeps the input as a crash. The
// description is built only then: describe is a callable returning std::string.

// A byte string in double quotes, printable ASCII as is and every other byte as \xHH.
inline std::string quoted(std::string_view bytes) {
    std::ostringstream os;
    os << '"' << Bytes(bytes) << '"';
    return os.str();
}

inline std::string shown(std::optional<std::int64_t> value) {
    return value ? std::to_string(*value) : std::string("omitted");
}

template <class Describe>
[[noreturn]] void propertyBroken(Describe describe, const std::string& got,
                                 const std::string& expected) {
    std::cerr << "\nProperty broken: " << describe() << "\n  got:      " << got
              << "\n  expected: " << expected << std::endl;
    std::abort();
}

template <class Describe>
void expectTrue(bool holds, Describe describe) {
    if (!holds) {
        propertyBroken(describe, "false", "true");
    }
}

template <class Describe>
void expectEqual(std::int64_t got, std::int64_t expected, Describe describe) {
    if (got != expected) {
        propertyBroken(describe, std::to_string(got), std::to_string(expected));
    }
}

template <class Describe>
void expectEqual(std::string_view got, std::string_view expected, Describe describe) {
    if (got != expected) {
        const auto differ =
            std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first;
        const auto offset = differ - got.begin();
        propertyBroken(
            [&] { return describe() + "\n  first difference at byte " + std::to_string(offset); },
            quoted(got), quoted(expected));
    }
}
