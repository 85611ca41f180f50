// Reading pasted text as bytes for the hex column: DEADBEEF, de ad be ef,
// 0xde, 0xad, \xde\xad, or a C array of them.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes the text gives (0 for blanks alone), written to out when out
// is not null; -1 when the text is not hex bytes, with *reason set to why,
// short enough for the status row's message field.
int64_t ParsePastedHex(const char* text, size_t length, uint8_t* out, const char** reason);
