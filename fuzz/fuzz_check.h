#pragma once
// A property the code under test promised and broke: reported as a crash, so the fuzzer
// keeps the input that shows it.

#include <cstdio>
#include <cstdlib>

inline void require(bool holds, const char* promise) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", promise);
        std::abort();
    }
}
