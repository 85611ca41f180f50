// Finding a byte pattern in a block of memory, forwards or backwards: the
// exact core of the search, run on one window of the file at a time and on
// the page shown.  A pattern byte may be a wildcard, whole or one hex digit.
#pragma once

#include <cstdint>

struct BytePattern {
    const uint8_t* bytes;   // the values of the bits that count
    const uint8_t* anyBits; // for each byte the bits that match anything: 0 exact, 0x0F or 0xF0 one digit, 0xFF any
    int16_t length;
    bool ignoreCase;        // ASCII letters match in either case
    // Set by PreparePattern: the byte the scan looks for first (-1: no byte
    // of the pattern is exact), in its one or two forms, and whether a match
    // is one memcmp.
    int16_t anchor;
    uint8_t anchorForms[2];
    bool plain;
};

// Fills in the anchor and plain of a pattern whose other fields are set.
void PreparePattern(BytePattern* pattern);
// Whether the pattern matches the bytes from `at` on (length of them).
bool PatternMatchesAt(const BytePattern& pattern, const uint8_t* at);
// The first (or last) start in [from, last] at which the pattern matches
// `data`, or -1.  The bytes of a match from every start up to `last` must
// be readable.  An empty pattern matches nowhere.
int32_t FindFirstMatch(const BytePattern& pattern, const uint8_t* data, int32_t from, int32_t last);
int32_t FindLastMatch(const BytePattern& pattern, const uint8_t* data, int32_t from, int32_t last);
