#pragma once

#include "Text.h"

// The 1-based byte position of the first occurrence of needle that begins at or after start, or
// -1. A start below 1 searches from the first byte. Bytes are compared one by one, without regard
// to character boundaries, so an occurrence may begin on the second byte of a double-byte
// character. ignoreCase folds A-Z onto a-z on every byte of both sides. An empty text or needle,
// and a start beyond the end, give -1. Any thread.
int findFrom(const Text& text, const Text& needle, int start, bool ignoreCase);
