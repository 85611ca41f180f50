// The keyboard in edit mode: keys that move the cursor, Tab between the hex
// and the text column, and Enter to place a cursor after a scroll dropped it.
#pragma once

#include "state/editor_state.h"

enum class CursorMove : uint8_t {
    ByteLeft,
    ByteRight,
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    LineStart,
    LineEnd,
    FileStart,
    FileEnd,
};

// The move a key makes, Ctrl held or not; false for a key that moves nothing.
bool CursorMoveForKey(uint16_t vk, bool control, CursorMove* move);

// Where a move takes the cursor and the view's top line: inside the file,
// the page moves taking the view along by a page.
struct CursorStep {
    FileOffset cursor;
    FileOffset topLine;
};
CursorStep CursorMoveTarget(CursorMove move);
// The same move from the byte at `from` instead of the cursor's.
CursorStep CursorMoveTargetFrom(CursorMove move, FileOffset from);

// Puts the cursor on the byte at `step.cursor`, on its high digit, with the
// view at `step.topLine` or as near as keeps the cursor shown; the window
// moves with the view exactly as it does when typing runs across it.
void MoveCursorTo(HWND window, CursorStep step);

// WM_KEYDOWN in edit mode.  True when the key was the editor's: with a
// cursor placed every key is (no key scrolls then); without one, Enter is.
bool HandleEditKey(HWND window, uint16_t vk, bool control);
