// The view's position and the main window's scroll bars.
#pragma once

#include "state/editor_state.h"

int16_t ScrollPosFor(FileOffset line);
void ComputeScrollRanges();
void HandleKeyDown(HWND window, WPARAM wParam, LPARAM lParam);
void HandleHScroll(HWND window, WPARAM wParam, LPARAM lParam);
void HandleVScroll(HWND window, WPARAM wParam, LPARAM lParam);
void HandleSize(HWND window, WPARAM wParam, LPARAM lParam);
// hScrollMax and the horizontal range for the client width and the row's
// width (once the font is measured).
void ComputeHorizontalRange(HWND window);
// The hex rows of the page: the client height in text rows, at most 1023 so
// that the page and the byte after it always fit the window buffer.
int16_t ComputePageLines();
// GetClientRect into clientRect, kept within its 16-bit fields.
void ReadClientRect(HWND window);
// A full repaint: clientRect invalidated with erasing.
void InvalidateClient(HWND window);
// The view moves for a key (a scroll key, or a typed character bringing the
// cursor back into view): a save question the move asks interrupts typing.
void NoteViewMovedByKey();
// True when the latest move of the view came from a key; the paint that
// shows the move takes the note.
bool TakeViewMovedByKey();
