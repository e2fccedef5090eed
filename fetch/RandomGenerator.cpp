#include "RandomGenerator.h"

#include <chrono>

int RandomGenerator::randomInt(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(engine_);
}

void RandomGenerator::seedRandom() {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    lastSeed_ = static_cast<std::uint64_t>(now.count()) + ++offset_;
    // The engine takes 32 bits: fold the upper half in, so that the running offset still counts.
    engine_.seed(static_cast<std::uint32_t>(lastSeed_ ^ (lastSeed_ >> 32)));
}
