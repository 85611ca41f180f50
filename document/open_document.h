// Making a named file the open file.
#pragma once

#include <cstdint>

void OpenDocument(const char* name);
void SplitDirectory(const char* path, char* directory, uint16_t* index);
