// The window buffer: the one block of the file held in memory.
#pragma once

#include "state/editor_state.h"

// Offers pending edits for saving, then writes them back or re-reads the
// window; always asks for a full repaint.
void CommitWindow();
// Writes pending edits back now, without asking, and says "Saved"; a failed
// write is reported and the window re-read, as after the question.
void SaveWindow();
// Commits, then reads the window from the offset on.
void LoadWindowAt(FileOffset offset);
// Keeps a copy of the window as read, for edits to be measured against:
// called before a byte of the window is changed.
void KeepLoadedWindow();
// True when both offsets are bytes of the window.
bool WindowCovers(FileOffset first, FileOffset last);
// WindowCovers(first, first + 16 * lines), computed without overflow near the
// largest offsets: the page from first on and the byte after it.
bool WindowCoversPage(FileOffset first, int16_t lines);
