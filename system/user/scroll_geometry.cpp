/*
 * Converts between scroll positions and cells along a bar, using plain numbers and no window
 * state. ThumbCell and PosForCell map in opposite directions over the same track, and PartAtCell
 * takes the thumb cell that ThumbCell gives.
 */
#include "scroll_geometry.h"

#include <algorithm>
#include <cstdint>

namespace qsys::user {

int TrackCells(int length) { return length > 2 ? length - 2 : 0; }

int ThumbCell(const ScrollRange& range, int pos, int length) {
    int track = TrackCells(length);
    if (track == 0 || range.min == range.max) return -1;
    // Ordering the ends lets a reversed range work, and 64 bits keep the span and the product
    // below from overflowing.
    int64_t lo = std::min(range.min, range.max), hi = std::max(range.min, range.max);
    int64_t p = std::clamp<int64_t>(pos, lo, hi);
    int64_t span = hi - lo;
    // Rounded to the nearest cell, so both ends of the range reach the ends
    // of the track.
    int64_t offset = ((p - lo) * (track - 1) + span / 2) / span;
    return 1 + static_cast<int>(offset);
}

int PosForCell(const ScrollRange& range, int cell, int length) {
    int track = TrackCells(length);
    int64_t lo = std::min(range.min, range.max), hi = std::max(range.min, range.max);
    // Also prevents a division by zero below.
    if (track <= 1) return static_cast<int>(lo);
    int64_t offset = std::clamp(cell - 1, 0, track - 1);
    int64_t span = hi - lo;
    return static_cast<int>(lo + (offset * span + (track - 1) / 2) / (track - 1));
}

ScrollPart PartAtCell(int cell, int length, int thumb) {
    if (cell < 0 || cell >= length) return ScrollPart::None;
    if (cell == 0) return ScrollPart::ArrowBack;
    if (cell == length - 1) return ScrollPart::ArrowForward;
    if (thumb < 0) return ScrollPart::None;   // no thumb: the track does nothing
    if (cell < thumb) return ScrollPart::PageBack;
    if (cell > thumb) return ScrollPart::PageForward;
    return ScrollPart::Thumb;
}

}  // namespace qsys::user
