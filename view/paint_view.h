// Painting the status row and the hex rows.
#pragma once

#include "state/editor_state.h"

void PaintView(HWND window);
void DrawLine(int16_t row, const char* text);
void DrawLineSpan(int16_t row, const char* text, int16_t column, int16_t count);
bool IsShownByte(uint8_t value);
bool MarkSpanOnLine(FileOffset lineStart, FileOffset lineEnd, int16_t* first, int16_t* last);
bool CursorOnLine(FileOffset lineStart, FileOffset lineEnd, int16_t* column);
