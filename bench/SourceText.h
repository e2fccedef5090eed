#pragma once

#include <QString>

// A deterministic text of ASCII words, numbers, number pairs, e-mail addresses and Chinese words,
// in lines of about 80 characters, of the given size in code page 936 (its line breaks counted as
// CR LF): the source text the benchmarks match and show.
QString makeSource(int megabytes);
