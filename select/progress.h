// The caption while a long operation runs, and Esc to stop it.
#pragma once

#include "state/editor_state.h"

// Shows "Quillon     <doing> ... N %" in the caption; false when Esc has
// been pressed since the last look (the operation is to stop).
bool ShowProgress(const char* doing, int64_t done, int64_t total);
