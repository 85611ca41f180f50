#include "runtime/random.h"

#include <cstdint>

namespace {

// A linear congruential generator; the upper bits of the state are the
// better-distributed ones, so those are handed out.
uint32_t state = 1;

}  // namespace

void RuntimeSeedRandom(unsigned seed) { state = seed; }

int RuntimeRandom() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}
