// The program's state: one record, one instance, alive for the whole run.
// Every procedure reads and writes its fields directly; everything runs on
// the one thread of the message loop.
#pragma once

#include <cstdint>

#include <qwin.h>

// File offsets, sizes and line numbers: signed 64-bit; -1 means none.
typedef int64_t FileOffset;

// The window buffer's size: the program holds this many bytes of the file.
constexpr FileOffset kWindowSize = 16384;
// A name or a path, with its terminator.
constexpr int kNameCapacity = 256;
// Columns of the status row and of a hex row, with an offset of 8 hex
// digits; a file whose last offset needs more widens both.
constexpr int kStatusColumns = 85;
constexpr int kLineColumns = 75;
constexpr int kNarrowOffsetDigits = 8;
constexpr int kWidestOffsetDigits = 16;
constexpr int kWidestLineColumns = kLineColumns + kWidestOffsetDigits - kNarrowOffsetDigits;

// The client rectangle as the state keeps it: four signed 16-bit values.
struct ClientRect {
    int16_t left, top, right, bottom;
};

struct EditorState {
    // Handles and resources, set once during start-up.
    HINSTANCE appInstance = nullptr;
    HWND mainWindow = nullptr;
    HMENU mainMenu = nullptr;
    HACCEL accelerators = nullptr;
    HBITMAP editBitmap = nullptr;
    HBITMAP viewBitmap = nullptr;
    HFONT fixedFont = nullptr;
    COLORREF textColor = 0;
    COLORREF backColor = 0;
    COLORREF highlightTextColor = 0;
    COLORREF highlightBackColor = 0;
    // The other matches on the page: their colours, and with too few colours
    // for them an underlined font.
    COLORREF matchTextColor = 0;
    COLORREF matchBackColor = 0;
    HFONT matchFont = nullptr;

    // The open file.
    int16_t fileHandle = 0;
    char fileName[kNameCapacity] = {};
    FileOffset fileSize = 0;
    uint8_t readOnly = 0;
    int16_t openFailure = 0;   // why the last open found no file: a DOS error code, else 0

    // The window buffer.
    uint8_t* windowBuffer = nullptr;
    uint8_t* loadedBuffer = nullptr;   // the window as read or saved: what edits are measured against
    uint8_t loadedKept = 0;            // loadedBuffer holds it; copied at the first edit after a read
    FileOffset windowBase = 0;
    uint8_t modified = 0;
    uint8_t committing = 0;
    uint8_t journalProblemShown = 0;   // why saves go without undo was told once
    uint8_t draftTimerSet = 0;         // the pending edits' draft is due to be written

    // View geometry and scrolling.
    ClientRect clientRect = {0, 0, 0, 0};
    uint16_t charWidth = 0;
    uint16_t charHeight = 8;
    int16_t pageLines = 0;
    FileOffset topLine = 0;
    FileOffset screenTop = 0;
    FileOffset lastTopLine = 0;
    FileOffset scrollScale = 1;   // lines per unit of the vertical bar
    int16_t scrollMax = 0;
    int16_t hScroll = 0;
    int16_t hScrollMax = 70;
    int16_t percent = 0;
    int16_t previousPercent = 0;
    char statusRow[kStatusColumns] = {};
    char lineText[kWidestLineColumns] = {};
    int16_t offsetDigits = kNarrowOffsetDigits;   // hex digits of a row's offset

    // Editing.
    uint8_t editMode = 0;   // 0 view, 1 hex column, 2 text column
    FileOffset cursor = 0;  // start-up sets -1
    uint8_t nibble = 0;
    FileOffset markStart = 0;
    int16_t markLength = 0;
    // The keystrokes typed since the window was read or saved, each as the
    // byte it changed (an index into the window) and that byte's value
    // before it: what Backspace takes back, newest first.  A ring: when it
    // is full the oldest goes.
    struct TypedByte {
        uint16_t index;
        uint8_t previous;
    };
    TypedByte* typedBytes = nullptr;  // kWindowSize of them, zero until typed (see state.cpp)
    uint16_t typedNewest = 0;         // the slot after the newest
    uint16_t typedCount = 0;
    FileOffset pendingDigitAt = -1;   // a high digit typed there waits for its low half

    // The selection: from the byte where it began (selectAnchor) to the
    // byte at its other end (selectEnd, the cursor's in edit mode), both
    // included; -1 when nothing is selected.
    FileOffset selectAnchor = -1;
    FileOffset selectEnd = -1;
    uint8_t selectDragging = 0;   // the left button is held over the bytes
    int8_t dragScroll = 0;        // the drag is above (-1) or below (1) the page

    // Search.
    uint8_t searchRunning = 0;
    uint8_t searchRequest = 0;   // 0 none, 1 Find, 2 Find Next, 3 Count
    uint8_t ignoreCase = 0;
    uint8_t findNextEnabled = 0;
    uint8_t searchFlags = 0;     // bit 0 text pattern, bit 1 entire file
    FileOffset searchStart = 0;
    FileOffset foundAt = -1;
    UINT searchTimer = 0;
    char searchText[kNameCapacity] = {};
    uint8_t pattern[256] = {};
    // For each pattern byte the bits a wildcard leaves free: 0 exact, 0x0F
    // or 0xF0 one hex digit, 0xFF any byte.
    uint8_t patternAnyBits[256] = {};
    int16_t patternLength = 0;
    int16_t scanLength = 0;
    uint8_t searchKind = 0;      // the running scan: 0 Find forwards, 1 backwards, 2 Count
    FileOffset scanNext = 0;     // forwards the first start not yet tried, backwards the last
    FileOffset matchTotal = 0;   // what Count has counted so far
    uint8_t pageMarks = 0;       // the page marks the matches of the last search

    // Go to offset.
    FileOffset gotoValue = 0;
    char gotoText[72] = {};      // room for a sign, a base prefix and 64 binary digits
    uint16_t gotoRadix = 0;      // 0 hex, 1 decimal, 2 octal
    uint8_t gotoMarked = 0;      // the mark is the byte gone to in view mode, until a scroll or a search

    // File selection and help.
    uint8_t longNames = 1;
    uint8_t showHidden = 0;
    char chosenFileName[kNameCapacity] = {};
    uint8_t helpUsed = 0;

    // Texts.
    const char* versionCaption = "Quillon    Version 1.1";
    char alternateCaption[18] = {};   // stored complemented; see state.cpp
    char titleText[384] = {};
    char statusMessage[100] = {};
};

extern EditorState editor;

// Bit masks of searchFlags.
constexpr uint8_t kSearchText = 0x01;
constexpr uint8_t kSearchEntireFile = 0x02;
