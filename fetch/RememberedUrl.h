#pragma once

#include "Text.h"

// The last URL confirmed in the URL prompt, as typed: empty at start, set by each confirmed
// prompt, kept for the program's life. User-interface thread only.
const Text& rememberedUrl();
void rememberUrl(const Text& url);

// The exit action that releases it.
void releaseRememberedUrl();
