// Base64 with the standard alphabet and padding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qsys::display {

// Base64 of `count` bytes into `out` (4 characters for every 3 bytes, the
// last group padded); returns the characters written.
size_t EncodeBase64(const uint8_t* bytes, size_t count, char* out);

}  // namespace qsys::display
