// The timer-driven search through the file, window by window.
#pragma once

#include "state/editor_state.h"

void FindCommand(HWND window);       // 201
void FindNextCommand(HWND window);   // 202
void StopSearchCommand(HWND window); // 203
void StartSearch(FileOffset offset);
void SearchTick();
void SearchStep();
bool BytesMatch(uint8_t fileByte, uint8_t patternByte);
void FinishSearch(bool aborted);
