// The table of colours that cells name by number: filled in the order the
// colours are first drawn, shared by every screen and every thread.
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "display.h"

namespace qsys::display {

namespace {

// Number to RGB; 0 is black and 1 white without an entry.
std::atomic<uint32_t> g_rgb[kMaxCellColors];
int g_count = 2;   // numbers given out, under g_mutex
std::mutex g_mutex;

// Each thread remembers the numbers it looked up last: the drawing code
// asks for the same few colours over and over.  An empty entry says black
// is 0, which is true.
constexpr int kRememberedBits = 6;
thread_local uint64_t t_remembered[1 << kRememberedBits];

uint64_t Remembered(uint32_t rgb, uint16_t number) { return uint64_t{rgb} << 16 | number; }
size_t RememberedSlot(uint32_t rgb) { return (rgb * 0x9E3779B1u) >> (32 - kRememberedBits); }

int Distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int e = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        d += e * e;
    }
    return d;
}

uint16_t Nearest(uint32_t rgb) {
    uint16_t best = 0;
    int bestDistance = Distance(rgb, 0);
    for (int n = 1; n < g_count; ++n) {
        int d = Distance(rgb, n == 1 ? 0xFFFFFF : g_rgb[n].load(std::memory_order_relaxed));
        if (d < bestDistance) best = static_cast<uint16_t>(n), bestDistance = d;
    }
    return best;
}

}  // namespace

uint16_t CellColor::Number(uint32_t rgb) {
    uint64_t& remembered = t_remembered[RememberedSlot(rgb)];
    if (remembered >> 16 == rgb) return static_cast<uint16_t>(remembered);
    std::lock_guard lock(g_mutex);
    static std::unordered_map<uint32_t, uint16_t> numbers{{0x000000, 0}, {0xFFFFFF, 1}};
    auto [at, added] = numbers.try_emplace(rgb, 0);
    if (added) {
        if (g_count < kMaxCellColors) {
            g_rgb[g_count].store(rgb, std::memory_order_release);
            at->second = static_cast<uint16_t>(g_count++);
        } else {
            at->second = Nearest(rgb);
        }
    }
    remembered = Remembered(rgb, at->second);
    return at->second;
}

uint32_t CellColor::Rgb(uint16_t number) { return g_rgb[number].load(std::memory_order_acquire); }

}  // namespace qsys::display
