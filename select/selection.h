// The selection: a run of bytes, chosen with Shift and the cursor keys, by
// dragging the mouse over the bytes, or by Edit > Select range, in view and
// in edit mode alike.
#pragma once

#include "state/editor_state.h"

// The first and last byte selected, in file order; false when none is.
bool SelectionBounds(FileOffset* first, FileOffset* last);
// Selects first..last (clamped to the file), the other end at `last`.
void SelectBytes(HWND window, FileOffset first, FileOffset last);
// Forgets the selection and repaints when there was one.
void ClearSelection(HWND window);

// WM_KEYDOWN with Shift held: a cursor key moves the selection's far end
// (the cursor in edit mode).  False when the key is not one that selects.
bool ExtendSelectionByKey(HWND window, uint16_t vk, bool control);

// The mouse over the client area: a press on a byte starts a drag, a move
// with the button held takes the selection's far end along (a drag past
// the top or the bottom of the page scrolls, by a timer), a release ends it.
// A press and release on one byte selects nothing: the click clears.  With
// Shift the press extends the selection, or selects from the cursor.
void SelectionMouseDown(HWND window, int x, int y, bool shift);
void SelectionMouseMove(HWND window, int x, int y);
// True when the release ended a drag that selected more than one byte.
bool SelectionMouseUp(HWND window, int x, int y);
// WM_TIMER of the drag's scrolling.
void SelectionDragTimer(HWND window);
constexpr UINT kDragScrollTimer = 25;

// Esc: clears the selection when no search runs (it stops the search then).
void EscapeCommand(HWND window);
// Edit > Select all.
void SelectAllCommand(HWND window);
