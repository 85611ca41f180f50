// The two texts that report on the file: the title and the status row.
#pragma once

#include <cstddef>

#include "state/editor_state.h"

void SetStatusMessage(const char* text);
// In edit mode with a cursor, writes its offset (hex and decimal) and the
// byte's value (hex and decimal, when the window holds it) into the status
// row from column 52; a selection's first and last offset and length
// instead, in either mode; blanks there otherwise.
void SetStatusPosition();
void ComputePercent(FileOffset offset);
// part as a percentage of whole, 0 when whole is not positive.
int PercentOf(int64_t part, int64_t whole);
void UpdateTitle();
// A count in decimal with a comma between groups of three digits.
void FormatThousands(char* out, size_t size, uint64_t value);
