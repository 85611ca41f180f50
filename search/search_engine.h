// The timer-driven search through the file, window by window: Find,
// Find Next, Find Previous and Count share one scan.
#pragma once

#include "search/pattern_scan.h"
#include "state/editor_state.h"

void FindCommand(HWND window);       // 201
void FindNextCommand(HWND window);   // 202
void StopSearchCommand(HWND window); // 203
void FindPreviousCommand(HWND window);   // 205
void CountCommand(HWND window);          // 206
// Before another file is opened: stops a running search and the marks of
// the last one.
void LeaveSearchOfThisFile(HWND window);
// Scans for editor.pattern (with its wildcards): the first match starting
// at or after `offset`, the last one starting at or before `last`, or every
// match in the file, counted.  Each ends through FinishSearch.
void StartSearch(FileOffset offset);
void StartSearchBackward(FileOffset last);
void StartCount();
// editor.pattern with its wildcards and case rule, ready to scan.
BytePattern CurrentPattern();
void SearchTick();
void SearchStep();
void FinishSearch(bool aborted);
