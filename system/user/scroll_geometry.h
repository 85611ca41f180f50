// Where the parts of a scroll bar lie along its length: an arrow in the
// first and in the last cell, the track between them, and the thumb in the
// track cell that stands for the position within the range.
#pragma once

namespace qsys::user {

enum class ScrollPart { None, ArrowBack, PageBack, Thumb, PageForward, ArrowForward };

struct ScrollRange {
    int min = 0;
    int max = 0;
};

// Cells of the track of a bar `length` cells long (0 when there is none).
int TrackCells(int length);
// The cell (counted from the bar's start) that holds the thumb for `pos`, or
// -1 when the bar has no track or the range is empty.  `pos` is clamped.
int ThumbCell(const ScrollRange& range, int pos, int length);
// The position whose thumb lies in `cell`, for dragging (clamped to the track).
int PosForCell(const ScrollRange& range, int cell, int length);
// What lies at `cell` of a bar of `length` cells with its thumb at `thumb`.
ScrollPart PartAtCell(int cell, int length, int thumb);

}  // namespace qsys::user
