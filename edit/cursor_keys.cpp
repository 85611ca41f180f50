// The keyboard in edit mode: a table of keys and the moves they make, the
// arithmetic of each move, and the one way the cursor is moved by a key.
#include "edit/cursor_keys.h"

#include "edit/edit_mode.h"
#include "view/scrolling.h"

namespace {

struct CursorKey {
    uint16_t vk;
    bool control;
    CursorMove move;
};

const CursorKey kCursorKeys[] = {
    {VK_LEFT, false, CursorMove::ByteLeft},
    {VK_RIGHT, false, CursorMove::ByteRight},
    {VK_UP, false, CursorMove::LineUp},
    {VK_DOWN, false, CursorMove::LineDown},
    {VK_PRIOR, false, CursorMove::PageUp},
    {VK_NEXT, false, CursorMove::PageDown},
    {VK_HOME, false, CursorMove::LineStart},
    {VK_END, false, CursorMove::LineEnd},
    {VK_HOME, true, CursorMove::FileStart},
    {VK_END, true, CursorMove::FileEnd},
};

FileOffset Clamp(int64_t offset, FileOffset low, FileOffset high) {
    if (offset < low) return low;
    if (offset > high) return high;
    return static_cast<FileOffset>(offset);
}

// `distance` bytes on from `at`, but not past `last`: near the largest
// offset the sum itself would not be one.
FileOffset Onward(FileOffset at, int64_t distance, FileOffset last) {
    return last - at < distance ? last : at + distance;
}

// Tab and Shift+Tab: the same byte in the other column, from its high digit.
void SwitchColumn(HWND window) {
    editor.editMode = editor.editMode == 1 ? 2 : 1;
    editor.nibble = 0;
    KeepCursorShown();
    InvalidateClient(window);
}

}  // namespace

bool CursorMoveForKey(uint16_t vk, bool control, CursorMove* move) {
    for (const CursorKey& key : kCursorKeys) {
        if (key.vk != vk || key.control != control) continue;
        *move = key.move;
        return true;
    }
    return false;
}

CursorStep CursorMoveTarget(CursorMove move) { return CursorMoveTargetFrom(move, editor.cursor); }

CursorStep CursorMoveTargetFrom(CursorMove move, FileOffset from) {
    const FileOffset last = editor.fileSize - 1;
    const int64_t at = from;
    const FileOffset lineStart = from - from % 16;
    // A page is what a page scroll moves, so the cursor keeps its row.
    const int64_t page = ComputePageLines() > 1 ? ComputePageLines() - 1 : 1;
    FileOffset top = editor.topLine;
    int64_t to = at;
    switch (move) {
    case CursorMove::ByteLeft: to = at - 1; break;
    case CursorMove::ByteRight: to = at + 1; break;
    case CursorMove::LineUp: to = at - 16; break;
    case CursorMove::LineDown: to = Onward(at, 16, last); break;
    case CursorMove::PageUp:
        to = at - 16 * page;
        top = Clamp(static_cast<int64_t>(top) - page, 0, top);
        break;
    case CursorMove::PageDown:
        to = Onward(at, 16 * page, last);
        // Not past the last top line that scrolling reaches, nor back up
        // from a view set beyond it (by Go to or a match).
        if (top < editor.lastTopLine) top = Clamp(static_cast<int64_t>(top) + page, top, editor.lastTopLine);
        break;
    case CursorMove::LineStart: to = lineStart; break;
    case CursorMove::LineEnd: to = static_cast<int64_t>(lineStart) + 15; break;
    case CursorMove::FileStart: to = 0; break;
    case CursorMove::FileEnd: to = last; break;
    }
    return CursorStep{Clamp(to, 0, last), top};
}

void MoveCursorTo(HWND window, CursorStep step) {
    editor.cursor = editor.markStart = step.cursor;
    editor.markLength = 1;
    editor.nibble = 0;
    if (step.topLine != editor.topLine) {
        editor.topLine = step.topLine;
        SetScrollPos(window, SB_VERT, ScrollPosFor(editor.topLine), TRUE);
    }
    FollowCursor();
    InvalidateClient(window);
}

bool HandleEditKey(HWND window, uint16_t vk, bool control) {
    if (editor.editMode == 0) return false;
    if (editor.cursor < 0) {
        if (vk != VK_RETURN || editor.searchRunning || editor.fileSize <= 0) return false;
        PlaceCursorOnTopLine(window);
        return true;
    }
    // While a search runs the screen shows the window being scanned, not
    // the cursor: the keys do nothing then, as typing does.
    if (editor.searchRunning || editor.cursor >= editor.fileSize) return true;
    CursorMove move;
    if (vk == VK_TAB) SwitchColumn(window);
    else if (CursorMoveForKey(vk, control, &move)) MoveCursorTo(window, CursorMoveTarget(move));
    return true;
}
