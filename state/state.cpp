// The one instance of the program's state.
#include "state/editor_state.h"

// The keystroke ring lies apart from the record, in memory that costs
// nothing until it is written: most runs never type.
namespace {
EditorState::TypedByte typedByteRing[kWindowSize];
}  // namespace

// The search dialog's second caption is kept with every byte inverted, so it
// does not show as plain text in the program image; start-up inverts it back
// once. The terminator stays zero: the inversion stops there.
#define INV(c) char(~(c))
EditorState editor = {
    .typedBytes = typedByteRing,
    .alternateCaption = {INV('L'), INV('o'), INV('o'), INV('k'), INV('i'),
                         INV('n'), INV('g'), INV(' '), INV('f'), INV('o'),
                         INV('r'), INV(' '), INV('b'), INV('y'), INV('t'),
                         INV('e'), INV('s'), 0},
};
#undef INV
