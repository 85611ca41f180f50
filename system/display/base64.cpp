/*
 * Packs three bytes at a time into 24 bits and looks up four six-bit digits, highest first; a
 * short tail is zero-filled.
 */
#include "display/base64.h"

namespace qsys::display {

namespace {

const char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

char* PutGroup(char* out, const uint8_t* group) {
    const uint32_t bits = (uint32_t(group[0]) << 16) | (uint32_t(group[1]) << 8) | group[2];
    for (int shift = 18; shift >= 0; shift -= 6) *out++ = kBase64Digits[(bits >> shift) & 63];
    return out;
}

}  // namespace

size_t EncodeBase64(const uint8_t* bytes, size_t count, char* out) {
    char* start = out;
    size_t i = 0;
    for (; i + 3 <= count; i += 3) out = PutGroup(out, bytes + i);
    if (i < count) {
        uint8_t group[3] = {bytes[i], i + 1 < count ? bytes[i + 1] : uint8_t(0), 0};
        out = PutGroup(out, group);
        // Digits made only of filler become padding: a lone 0x4D encodes as TQAA and ends as TQ==,
        // while two bytes lose one digit.
        out[-1] = '=';
        if (i + 1 == count) out[-2] = '=';
    }
    return static_cast<size_t>(out - start);
}

}  // namespace qsys::display
