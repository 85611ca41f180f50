// The scan looks for one exact byte of the pattern with memchr (memrchr
// backwards), the rarest by a rough guess of what files hold, and tests the
// whole pattern only where that byte stands.  Under case folding a letter
// has two forms, each found by a memchr of its own.
#include "search/pattern_scan.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsLower(uint8_t b) { return b >= 'a' && b <= 'z'; }
bool IsLetter(uint8_t b) { return IsLower(b) || (b >= 'A' && b <= 'Z'); }
uint8_t Fold(uint8_t b) { return IsLower(b) ? static_cast<uint8_t>(b - 0x20) : b; }

// Higher is rarer: zeros and 0xFF fill files, then blanks, then lower-case
// text and digits, then the rest.
int Rarity(uint8_t b) {
    if (b == 0x00) return 0;
    if (b == 0xFF) return 1;
    if (b == ' ') return 2;
    if (IsLower(b) || (b >= '0' && b <= '9')) return 3;
    if (b >= 'A' && b <= 'Z') return 4;
    return 5;
}

int32_t NextForm(const uint8_t* base, int32_t from, int32_t end, uint8_t byte) {
    if (from >= end) return end;
    const void* hit = std::memchr(base + from, byte, static_cast<size_t>(end - from));
    return hit ? static_cast<int32_t>(static_cast<const uint8_t*>(hit) - base) : end;
}

// The last index in [begin, to] holding the byte, or begin - 1.
int32_t PreviousForm(const uint8_t* base, int32_t begin, int32_t to, uint8_t byte) {
    if (to < begin) return begin - 1;
    const void* hit = memrchr(base + begin, byte, static_cast<size_t>(to - begin + 1));
    return hit ? static_cast<int32_t>(static_cast<const uint8_t*>(hit) - base) : begin - 1;
}

}  // namespace

void PreparePattern(BytePattern* p) {
    p->anchor = -1;
    p->plain = !p->ignoreCase;
    int best = -1;
    for (int16_t i = 0; i < p->length; ++i) {
        const uint8_t b = p->bytes[i];
        if (p->anyBits[i] != 0) {
            p->plain = false;
            continue;
        }
        const bool twoForms = p->ignoreCase && IsLetter(b);
        // One memchr beats two: a letter under folding counts as commoner.
        const int score = 2 * Rarity(b) + (twoForms ? 0 : 1);
        if (score > best) {
            best = score;
            p->anchor = i;
            p->anchorForms[0] = twoForms ? Fold(b) : b;
            p->anchorForms[1] = twoForms ? static_cast<uint8_t>(Fold(b) + 0x20) : b;
        }
    }
    if (p->ignoreCase) {
        // Without letters folding changes nothing.
        p->plain = true;
        for (int16_t i = 0; i < p->length; ++i)
            if (p->anyBits[i] != 0 || IsLetter(p->bytes[i])) p->plain = false;
    }
}

bool PatternMatchesAt(const BytePattern& p, const uint8_t* at) {
    if (p.plain) return std::memcmp(at, p.bytes, static_cast<size_t>(p.length)) == 0;
    for (int16_t i = 0; i < p.length; ++i) {
        uint8_t b = at[i], want = p.bytes[i];
        if (p.ignoreCase) b = Fold(b), want = Fold(want);
        if (((b ^ want) & ~p.anyBits[i]) != 0) return false;
    }
    return true;
}

int32_t FindFirstMatch(const BytePattern& p, const uint8_t* data, int32_t from, int32_t last) {
    if (p.length == 0 || from > last) return -1;
    if (p.anchor < 0) {
        for (int32_t s = from; s <= last; ++s)
            if (PatternMatchesAt(p, data + s)) return s;
        return -1;
    }
    // base[s] is the anchor byte of a match that starts at s.
    const uint8_t* base = data + p.anchor;
    const int32_t end = last + 1;
    const bool twoForms = p.anchorForms[0] != p.anchorForms[1];
    int32_t first = NextForm(base, from, end, p.anchorForms[0]);
    int32_t second = twoForms ? NextForm(base, from, end, p.anchorForms[1]) : end;
    for (;;) {
        const int32_t s = std::min(first, second);
        if (s == end) return -1;
        if (PatternMatchesAt(p, data + s)) return s;
        if (s == first)
            first = NextForm(base, s + 1, end, p.anchorForms[0]);
        else
            second = NextForm(base, s + 1, end, p.anchorForms[1]);
    }
}

int32_t FindLastMatch(const BytePattern& p, const uint8_t* data, int32_t from, int32_t last) {
    if (p.length == 0 || from > last) return -1;
    if (p.anchor < 0) {
        for (int32_t s = last; s >= from; --s)
            if (PatternMatchesAt(p, data + s)) return s;
        return -1;
    }
    const uint8_t* base = data + p.anchor;
    const int32_t none = from - 1;
    const bool twoForms = p.anchorForms[0] != p.anchorForms[1];
    int32_t first = PreviousForm(base, from, last, p.anchorForms[0]);
    int32_t second = twoForms ? PreviousForm(base, from, last, p.anchorForms[1]) : none;
    for (;;) {
        const int32_t s = std::max(first, second);
        if (s == none) return -1;
        if (PatternMatchesAt(p, data + s)) return s;
        if (s == first)
            first = PreviousForm(base, from, s - 1, p.anchorForms[0]);
        else
            second = PreviousForm(base, from, s - 1, p.anchorForms[1]);
    }
}
