// Checks every text operation against its plain re-statement in ReferenceTextOps, and the code-page
// conversions against the properties their header promises. Input: the numbers and flags are read
// from the end of the data, then a needle, a replacement and the text from the front.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string>

#include "CodePage.h"
#include "FuzzCheck.h"
#include "ReferenceTextOps.h"
#include "TextOps.h"

namespace {

// With the small alphabet, every byte of the input becomes one of these, so that occurrences,
// case pairs, double-byte characters (one whose second byte is the letter A, full-width digits),
// signs, digits and line breaks come up far more often than among random bytes.
constexpr std::array<unsigned char, 16> kAlphabet = {'a', 'A', 'b',  'B',  '"',  '\r', '\n', ' ',
                                                     '-', '5', 0x80, 0x81, 0xA3, 0xB5, 0xC1, 0xFF};

// Maps each byte to the alphabet entry at its value modulo 16, so the length never changes; byte
// 0x11 (17) gives 17 % 16 = 1, the letter 'A'. The needle, replacement and text are all mapped
// together, so they share the same small set of bytes.
std::string onAlphabet(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(kAlphabet[static_cast<unsigned char>(c) % kAlphabet.size()]);
    }
    return s;
}

// A number for a position or a count, chosen once the text's length is known: mostly around the
// text, sometimes an extreme.
struct RawNumber {
    std::uint8_t kind;
    std::uint32_t value;

    // Five of the eight kinds fall near the text: value modulo length + 6, less 2, which gives -2
    // through length + 3. With length 5 and value 20, 20 % 11 = 9 gives 7, two past the end. Kind
    // 2 passes the raw value unchanged, so a value above INT_MAX turns negative.
    int around(int length) const {
        switch (kind % 8) {
            case 0:
                return INT_MIN;
            case 1:
                return INT_MAX;
            case 2:
                return static_cast<int>(value);
            default:
                return static_cast<int>(value % static_cast<std::uint32_t>(length + 6)) - 2;
        }
    }
};

// The kind is read before the value. FuzzedDataProvider takes integrals from the end of the data,
// so these numbers never use the bytes the strings read from the front.
RawNumber consumeNumber(FuzzedDataProvider& in) {
    return {in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint32_t>()};
}

// Bit i of the flag byte. Bit 0 selects the alphabet, 1 gives a count, 2 gives findTextBackward a
// start, 3 makes finding ignore case, 4 makes replacing case-sensitive, and 5 asks utf16ToText for
// CR LF.
struct Flags {
    explicit Flags(std::uint8_t bits) : bits(bits) {}
    bool operator[](int i) const { return (bits >> i & 1) != 0; }
    std::uint8_t bits;
};

// textLength must equal the byte count. byteCode is checked both with the position and with it
// omitted, and the omitted call is compared against the reference given nullopt.
void checkCutting(const Text& text, int n, int start) {
    const std::string& s = text.bytes();
    expectEqual(textLength(text), static_cast<std::int64_t>(s.size()), [] { return "textLength"; });
    expectEqual(leftText(text, n).view(), reference::leftText(s, n),
                [&] { return "leftText(" + quoted(s) + ", " + std::to_string(n) + ")"; });
    expectEqual(midText(text, start, n).view(), reference::midText(s, start, n), [&] {
        return "midText(" + quoted(s) + ", " + std::to_string(start) + ", " + std::to_string(n) +
               ")";
    });
    expectEqual(byteCode(text, start), reference::byteCode(s, start),
                [&] { return "byteCode(" + quoted(s) + ", " + std::to_string(start) + ")"; });
    expectEqual(byteCode(text), reference::byteCode(s, std::nullopt),
                [&] { return "byteCode(" + quoted(s) + ")"; });
}

void checkBytes(const std::string& raw, int n, int start) {
    const Bytes bytes(raw);
    expectEqual(bytesLength(bytes), static_cast<std::int64_t>(raw.size()),
                [] { return "bytesLength"; });
    expectEqual(bytesLeft(bytes, n).view(), reference::bytesLeft(raw, n),
                [&] { return "bytesLeft(" + quoted(raw) + ", " + std::to_string(n) + ")"; });
    expectEqual(bytesMid(bytes, start, n).view(), reference::bytesMid(raw, start, n), [&] {
        return "bytesMid(" + quoted(raw) + ", " + std::to_string(start) + ", " + std::to_string(n) +
               ")";
    });
    // The bytes go to text and back: textToBytes must return exactly the bytes of the converted
    // text.
    const Text text = bytesToText(bytes);
    expectEqual(text.view(), reference::bytesToText(raw),
                [&] { return "bytesToText(" + quoted(raw) + ")"; });
    expectEqual(textToBytes(text).view(), text.view(),
                [&] { return "textToBytes(" + quoted(text.view()) + ")"; });
    // The allocating operations only get lengths that fit a fuzz run's memory.
    if (n <= 4096) {
        // n can be INT_MIN or another negative number; any n of 0 or less must give an empty
        // result, not a failure.
        expectEqual(blankText(n).view(), n <= 0 ? std::string() : std::string(n, ' '),
                    [&] { return "blankText(" + std::to_string(n) + ")"; });
        expectEqual(blankBytes(n).view(), n <= 0 ? std::string() : std::string(n, '\0'),
                    [&] { return "blankBytes(" + std::to_string(n) + ")"; });
    }
}

// Both argument orders are compared, so a result that is wrong in only one direction still shows
// up. joinText is given a twice to check three-way concatenation.
void checkComparing(const Text& a, const Text& b) {
    expectEqual(compareText(a, b), reference::compareText(a.bytes(), b.bytes()),
                [&] { return "compareText(" + quoted(a.view()) + ", " + quoted(b.view()) + ")"; });
    expectEqual(compareText(b, a), reference::compareText(b.bytes(), a.bytes()),
                [&] { return "compareText(" + quoted(b.view()) + ", " + quoted(a.view()) + ")"; });
    expectEqual(joinText(a, b, a).view(), a.bytes() + b.bytes() + a.bytes(), [&] {
        return "joinText(" + quoted(a.view()) + ", " + quoted(b.view()) + ", " + quoted(a.view()) +
               ")";
    });
}

void checkFinding(const Text& text, const Text& needle, int start, bool startGiven,
                  bool ignoreCase) {
    const std::string& s = text.bytes();
    const std::string& m = needle.bytes();
    const auto call = [&](const char* name, std::optional<std::int64_t> at) {
        return std::string(name) + "(" + quoted(s) + ", " + quoted(m) + ", " + shown(at) + ", " +
               (ignoreCase ? "ignore case" : "exact") + ")";
    };
    // findText always gets the start. findTextBackward gets it only when flag 2 is set; otherwise
    // nullopt exercises its omitted start.
    expectEqual(findText(text, needle, start, ignoreCase),
                reference::findText(s, m, start, ignoreCase),
                [&] { return call("findText", start); });
    const std::optional<int> backwardStart = startGiven ? std::optional<int>(start) : std::nullopt;
    expectEqual(findTextBackward(text, needle, backwardStart, ignoreCase),
                reference::findTextBackward(s, m, backwardStart, ignoreCase),
                [&] { return call("findTextBackward", backwardStart); });
}

void checkReplacing(const Text& text, const Text& old, const Text& replacement, int start,
                    std::optional<int> count, bool caseSensitive) {
    expectEqual(replaceText(text, old, replacement, start, count, caseSensitive).view(),
                reference::replaceText(text.bytes(), old.bytes(), replacement.bytes(), start, count,
                                       caseSensitive),
                [&] {
                    return "replaceText(" + quoted(text.view()) + ", " + quoted(old.view()) + ", " +
                           quoted(replacement.view()) + ", " + std::to_string(start) + ", " +
                           shown(count) + ", " +
                           (caseSensitive ? "case-sensitive" : "ignore case") + ")";
                });
    // The omitted case argument is the case-insensitive comparison.
    expectEqual(replaceText(text, old, replacement).view(),
                reference::replaceText(text.bytes(), old.bytes(), replacement.bytes(), std::nullopt,
                                       std::nullopt, false),
                [&] {
                    return "replaceText(" + quoted(text.view()) + ", " + quoted(old.view()) + ", " +
                           quoted(replacement.view()) + ")";
                });
}

void checkNumbers(const Text& text, int number) {
    expectEqual(textToInt(text), reference::textToInt(text.bytes()),
                [&] { return "textToInt(" + quoted(text.view()) + ")"; });
    // number is the same n used for cutting, so INT_MIN and INT_MAX reach intToText. textToInt of
    // the result must give the number back.
    const Text digits = intToText(number);
    expectEqual(digits.view(), reference::intToText(number),
                [&] { return "intToText(" + std::to_string(number) + ")"; });
    expectEqual(textToInt(digits), number,
                [&] { return "textToInt(intToText(" + std::to_string(number) + "))"; });
}

// Characters as the text operations count them, except the byte 0x80, which the code page defines
// as a character by itself.
std::size_t codePageCharacters(const std::string& s) {
    // A byte above 0x80 with a byte after it counts as one character with that byte; a last byte
    // counts alone. For "a", 0x81, "A", 0x80: 'a' is 1, 0x81 takes 'A' for 2, and 0x80 alone is 3.
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        const auto b = static_cast<unsigned char>(s[i]);
        i += b > 0x80 && i + 1 < s.size() ? 2 : 1;
    }
    return count;
}

// REQUIRES: c is a Unicode scalar value.
void appendUtf8(std::string& out, char32_t c) {
    // The number of continuation bytes follows the value's range. The lead byte ORs its marker
    // with the top bits, and each continuation byte carries six bits. For U+20AC there are two
    // continuations: 0xE0 | 0x2 = 0xE2, then 0x80 | 0x02 = 0x82, then 0x80 | 0x2C = 0xAC.
    const auto byte = [&out](char32_t b) { out += static_cast<char>(b); };
    if (c < 0x80) {
        byte(c);
        return;
    }
    const int continuations = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    constexpr char32_t kLead[] = {0, 0xC0, 0xE0, 0xF0};
    byte(kLead[continuations] | c >> (6 * continuations));
    for (int k = continuations - 1; k >= 0; --k) {
        byte(0x80 | (c >> (6 * k) & 0x3F));
    }
}

void checkCodePage(const Text& text, const std::string& raw, bool crLf) {
    // Each code-page character must decode to exactly one UTF-16 unit, and none to U+0000, even
    // though the text may hold zero bytes.
    const std::u16string units = textToUtf16(text);
    expectEqual(static_cast<std::int64_t>(units.size()),
                static_cast<std::int64_t>(codePageCharacters(text.bytes())),
                [&] { return "units of textToUtf16(" + quoted(text.view()) + ")"; });
    expectTrue(units.find(u'\0') == std::u16string::npos,
               [&] { return "no U+0000 in textToUtf16(" + quoted(text.view()) + ")"; });
    // What has been decoded once encodes and decodes to itself.
    expectTrue(textToUtf16(utf16ToText(units)) == units, [&] {
        return "textToUtf16(utf16ToText(textToUtf16(" + quoted(text.view()) + "))) is stable";
    });

    // Arbitrary UTF-16, from the raw input two bytes a unit (lone surrogates and U+0000 included).
    std::u16string arbitrary;
    // Units are built high byte first, and an odd last byte is dropped; the bytes 0xD8 0x00 give
    // the lone high surrogate 0xD800.
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        arbitrary += static_cast<char16_t>(static_cast<unsigned char>(raw[i]) << 8 |
                                           static_cast<unsigned char>(raw[i + 1]));
    }
    // find returns npos when there is no U+0000, and substr then keeps the whole string.
    const std::u16string_view beforeZero =
        std::u16string_view(arbitrary).substr(0, arbitrary.find(u'\0'));
    const Text encoded = utf16ToText(arbitrary, crLf);
    expectEqual(encoded.view(), utf16ToText(beforeZero, crLf).view(),
                [&] { return std::string("utf16ToText ends at the first U+0000"); });
    if (crLf) {
        const std::string& e = encoded.bytes();
        for (std::size_t i = 0; i < e.size(); ++i) {
            // A CR must have an LF after it, and an LF must have a CR before it; bytes other than
            // CR and LF pass both tests.
            const bool pairedCr = e[i] != '\r' || (i + 1 < e.size() && e[i + 1] == '\n');
            const bool pairedLf = e[i] != '\n' || (i > 0 && e[i - 1] == '\r');
            expectTrue(pairedCr && pairedLf, [&] {
                return "every line break of utf16ToText(..., true) is CR LF: " + quoted(e);
            });
        }
    }
    // Runs utf8ToText on arbitrary bytes only to exercise it; its result is not checked.
    utf8ToText(raw);

    // Well-formed UTF-8 gives what its UTF-16 gives.
    std::u16string wellFormed;
    std::string utf8;
    // Builds two inputs side by side. wellFormed keeps surrogate pairs and puts U+FFFD for lone
    // surrogates, while utf8 receives the same scalar values. For D83D DE00: 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600.
    for (std::size_t i = 0; i < beforeZero.size(); ++i) {
        char32_t c = beforeZero[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < beforeZero.size() &&
            beforeZero[i + 1] >= 0xDC00 && beforeZero[i + 1] <= 0xDFFF) {
            // ++i consumes the low surrogate, so substr(i - 1, 2) copies the high and low units of
            // the pair together.
            c = 0x10000 + ((c - 0xD800) << 10) + (beforeZero[++i] - 0xDC00);
            wellFormed += beforeZero.substr(i - 1, 2);
        } else {
            c = c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;
            wellFormed += static_cast<char16_t>(c);
        }
        appendUtf8(utf8, c);
    }
    expectEqual(utf8ToText(utf8).view(), utf16ToText(wellFormed).view(),
                [&] { return "utf8ToText(" + quoted(utf8) + ")"; });
    // Only a lone surrogate was replaced on the way.
    expectTrue(isWellFormedUtf16(beforeZero) == (std::u16string_view(wellFormed) == beforeZero),
               [&] { return std::string("isWellFormedUtf16 of arbitrary UTF-16"); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // The flags and the three numbers are taken from the end of the data, in this order, before
    // the strings are read from the front.
    const Flags flags(in.ConsumeIntegral<std::uint8_t>());
    const RawNumber rawN = consumeNumber(in);
    const RawNumber rawStart = consumeNumber(in);
    const RawNumber rawCount = consumeNumber(in);
    std::string needle = in.ConsumeRandomLengthString(8);
    std::string replacement = in.ConsumeRandomLengthString(8);
    std::string raw = in.ConsumeRemainingBytesAsString();
    if (flags[0]) {
        needle = onAlphabet(std::move(needle));
        replacement = onAlphabet(std::move(replacement));
        raw = onAlphabet(std::move(raw));
    }

    const Text text(raw);
    const int length = textLength(text);
    // The numbers are resolved only now, since around needs the text's length, and that length
    // depends on the alphabet mapping.
    const int n = rawN.around(length);
    const int start = rawStart.around(length);
    // With length 4, the near kinds give counts from -2 to 7; the extreme kinds can still give
    // INT_MIN or INT_MAX.
    const std::optional<int> count =
        flags[1] ? std::optional<int>(rawCount.around(4)) : std::nullopt;

    checkCutting(text, n, start);
    checkBytes(raw, n, start);
    checkComparing(text, Text(needle));
    checkFinding(text, Text(needle), start, flags[2], flags[3]);
    checkReplacing(text, Text(needle), Text(replacement), start, count, flags[4]);
    checkNumbers(text, n);
    checkCodePage(text, raw, flags[5]);
    return 0;
}
