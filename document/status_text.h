// The two texts that report on the file: the title and the status row.
#pragma once

#include "state/editor_state.h"

void SetStatusMessage(const char* text);
void ComputePercent(FileOffset offset);
void UpdateTitle();
