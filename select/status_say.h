// A word to the user in the status row, shown at once.
#pragma once

void SayInStatusRow(const char* text);
