// Edit mode: the cursor, clicks and typed bytes.
#pragma once

#include "state/editor_state.h"

void ToggleEditMode(HWND window);
// Shows the bitmap as the View mode item (204) of the menu bar.
void ShowModeBitmap(HWND window, HBITMAP bitmap);
void PlaceCursorAtClick(HWND window, int x, int y);
void EnterCharacter(HWND window, uint8_t ch);
void AdvanceCursor();
// Scrolls the view, as little as it can, so that the cursor byte stands on a
// whole row in columns the client area shows; moves the thumbs with it.
void KeepCursorShown();
void HandleSetFocus(HWND window);
void HandleKillFocus(HWND window);
