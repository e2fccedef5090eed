#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <QString>

// A fetched page as the source editor takes it, made on the fetch worker, so that the
// user-interface thread only has to swap it in.
struct PageText {
    QString text;                 // line breaks as LF: no CR, no U+2029
    std::vector<int> lineBreaks;  // the positions of text's LFs, ascending
};

// The page's bytes up to the first zero byte, as the editor shows them: read as UTF-8 and taken
// through code page 936 when decodeUtf8 (what utf8ToGbk and then toQString give), else read as
// code page 936 (what toQString gives); then CR LF, a lone CR and U+2029 become LF.
//
// Converts a slice of about a megabyte at a time, so that besides bytes and the result only a
// slice is held; bytes is freed before it returns. The result's buffer is sized for the worst
// case and not shrunk: the part never written is never touched, so it takes no memory.
// Returns nullopt when stop was requested (checked between slices) or memory ran out; the caller
// tells them apart by stop. Any thread; never throws.
std::optional<PageText> pageText(std::string bytes, bool decodeUtf8, const std::stop_token& stop);
