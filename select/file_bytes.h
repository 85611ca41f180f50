// The file's bytes as the user sees them, read anywhere in the file without
// moving the window buffer: the file calls bring the bytes on disk, and the
// window's pending edits are laid over them.
#pragma once

#include <cstddef>

#include "state/editor_state.h"

// Reads count bytes from offset into out; false when the file gave fewer.
bool ReadShownBytes(FileOffset offset, uint8_t* out, size_t count);
