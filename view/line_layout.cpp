/*
 * Widens the offset column digit by digit from its narrowest.
 */
#include "view/line_layout.h"

void ComputeOffsetDigits() {
    const uint64_t lastOffset = editor.fileSize > 0 ? static_cast<uint64_t>(editor.fileSize - 1) : 0;
    // The loop tests its limit first, keeping the shift below 64.
    int digits = kNarrowOffsetDigits;
    while (digits < kWidestOffsetDigits && (lastOffset >> (4 * digits)) != 0) ++digits;
    editor.offsetDigits = static_cast<int16_t>(digits);
}
