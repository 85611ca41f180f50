// The view's position and the main window's scroll bars.
#pragma once

#include "state/editor_state.h"

int16_t ScrollPosFor(FileOffset line);
void ComputeScrollRanges();
void HandleKeyDown(HWND window, WPARAM wParam, LPARAM lParam);
void HandleHScroll(HWND window, WPARAM wParam, LPARAM lParam);
void HandleVScroll(HWND window, WPARAM wParam, LPARAM lParam);
void HandleSize(HWND window, WPARAM wParam, LPARAM lParam);
