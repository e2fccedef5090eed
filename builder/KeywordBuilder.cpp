/*
 * Joins two non-empty keywords around a lazy group, so "a" and "b" give "a(.*?)b".
 */
#include "KeywordBuilder.h"

#include "TextOps.h"

std::optional<Text> buildExpression(const Text& front, const Text& back) {
    if (compareText(front, Text()) == 0 || compareText(back, Text()) == 0) {
        return std::nullopt;
    }
    return joinText(front, Text("(.*?)"), back);
}
