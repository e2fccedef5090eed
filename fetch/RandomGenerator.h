#pragma once

#include <cstdint>
#include <random>

// The generator behind the random "?N" suffix of a fetch. A new generator always starts from the
// same state, so without a reseed its numbers come in the same order in every run. Not
// thread-safe: the owner's thread only.
class RandomGenerator {
public:
    // A number from low to high, both included. REQUIRES: low <= high.
    int randomInt(int low, int high);

    // Reseeds from the system's millisecond clock plus a running offset that grows with every
    // reseed, so that two reseeds within the same millisecond still get different seeds.
    void seedRandom();

    // The seed of the last reseed; 0 before the first.
    std::uint64_t lastSeed() const { return lastSeed_; }

private:
    std::mt19937 engine_;
    std::uint64_t offset_ = 0;
    std::uint64_t lastSeed_ = 0;
};
