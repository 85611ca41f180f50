// Edit mode: the cursor, clicks and typed bytes.
#pragma once

#include "state/editor_state.h"

void ToggleEditMode(HWND window);
// Shows the bitmap as the View mode item (204) of the menu bar.
void ShowModeBitmap(HWND window, HBITMAP bitmap);
// Names the mode on the status row while the menu bar cannot show the lamp
// (a narrow window); call it when the mode or the window's size changes.
void MarkModeOnStatusRow(HWND window);
// Puts the cursor on the first byte of the top line shown, high digit.
void PlaceCursorOnTopLine(HWND window);
void PlaceCursorAtClick(HWND window, int x, int y);
void EnterCharacter(HWND window, uint8_t ch);
void AdvanceCursor();
// Scrolls the view, as little as it can, so that the cursor byte stands on a
// whole row in columns the client area shows; moves the thumbs with it.
void KeepCursorShown();
// Moves the window to `base` for the cursor, as typing across it does: the
// save question first when edits are pending; a running search stops.
void MoveWindowForTyping(FileOffset base);
// The view follows the cursor (KeepCursorShown) and the window is moved,
// as typing moves it, to hold the page then shown.
void FollowCursor();
void HandleSetFocus(HWND window);
void HandleKillFocus(HWND window);
