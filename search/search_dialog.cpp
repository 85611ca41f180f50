// The search dialog: what to look for, as hex bytes or as text, and how.
// It stores its result in the editor record; the engine starts the search.
#include "search/search_dialog.h"

#include "runtime/random.h"

#include <cstring>

namespace {

constexpr int kField = 101;
constexpr int kHexButton = 102;
constexpr int kTextButton = 103;
constexpr int kFindButton = 104;
constexpr int kFindNextButton = 105;
constexpr int kCancelButton = 106;
constexpr int kEntireFileBox = 107;
constexpr int kMatchCaseBox = 108;
constexpr int kCountButton = 109;
constexpr UINT kFindNextItem = 202;

// Set while the dialog itself fills the field: that is no edit by the user.
bool fillingField = false;

// A hex digit's value, kWildDigit for the wildcard '?', else -1.
constexpr int kWildDigit = 16;
int PatternDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c == '?') return kWildDigit;
    return -1;
}

void ShowTextMode(HWND dialog, bool text) {
    CheckDlgButton(dialog, kHexButton, text ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(dialog, kTextButton, text ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(dialog, kMatchCaseBox), text);
}

// Find, Find Next or Count: take the text and the options, then close.
void StoreRequest(HWND dialog, uint8_t request) {
    GetDlgItemText(dialog, kField, editor.searchText, kNameCapacity);
    editor.ignoreCase = IsDlgButtonChecked(dialog, kMatchCaseBox) ? 0 : 1;
    if (editor.searchFlags & kSearchText) {
        size_t length = strlen(editor.searchText);
        memcpy(editor.pattern, editor.searchText, length);
        memset(editor.patternAnyBits, 0, length);
        editor.patternLength = static_cast<int16_t>(length);
    } else {
        editor.patternLength = ParseHexPattern(editor.pattern, editor.patternAnyBits, editor.searchText);
        editor.ignoreCase = 0;
    }
    editor.searchRequest = request;
    if (IsDlgButtonChecked(dialog, kEntireFileBox))
        editor.searchFlags |= kSearchEntireFile;
    else
        editor.searchFlags &= ~kSearchEntireFile;
    EndDialog(dialog, 1);
}

}  // namespace

// Each run of hex digits and wildcards gives a byte for every two of them
// from its start; an odd last one gives a byte of its own, a digit its
// value and a wildcard any byte.  Anything else separates runs and adds
// nothing.
int16_t ParseHexPattern(uint8_t* out, uint8_t* anyBits, const char* text) {
    int16_t count = 0;
    bool anyExact = false;
    int i = 0;
    while (text[i] != '\0') {
        const int high = PatternDigitValue(text[i]);
        if (high < 0) {
            ++i;
            continue;
        }
        const int low = PatternDigitValue(text[i + 1]);
        uint8_t value, any;
        if (low < 0) {
            value = high == kWildDigit ? 0 : static_cast<uint8_t>(high);
            any = high == kWildDigit ? 0xFF : 0;
            ++i;
        } else {
            value = static_cast<uint8_t>((high == kWildDigit ? 0 : high) * 16 + (low == kWildDigit ? 0 : low));
            any = static_cast<uint8_t>((high == kWildDigit ? 0xF0 : 0) | (low == kWildDigit ? 0x0F : 0));
            i += 2;
        }
        out[count] = value;
        anyBits[count] = any;
        anyExact = anyExact || any != 0xFF;
        ++count;
    }
    // Wildcards alone would match everywhere: taken as no pattern at all.
    return anyExact ? count : 0;
}

BOOL CALLBACK SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        ShowTextMode(dialog, editor.searchFlags & kSearchText);
        CheckDlgButton(dialog, kEntireFileBox,
                       (editor.searchFlags & kSearchEntireFile) ? BST_CHECKED : BST_UNCHECKED);
        if (editor.searchText[0] != '\0') {
            fillingField = true;
            SetDlgItemText(dialog, kField, editor.searchText);
            fillingField = false;
        }
        EnableWindow(GetDlgItem(dialog, kFindNextButton), editor.findNextEnabled);
        return TRUE;

    case WM_CLOSE:
        EndDialog(dialog, 1);
        return TRUE;

    case WM_COMMAND:
        // Now and then the caption shows its other text for a moment.
        if (RuntimeRandom() % 10 == 0) {
            PostMessage(dialog, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(editor.alternateCaption));
            PostMessage(dialog, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Search"));
        }
        switch (LOWORD(wParam)) {
        case kField:
            if (HIWORD(lParam) == EN_CHANGE && !fillingField) {
                EnableMenuItem(editor.mainMenu, kFindNextItem, MF_GRAYED);
                editor.findNextEnabled = 0;
                EnableWindow(GetDlgItem(dialog, kFindNextButton), FALSE);
            }
            return TRUE;
        case kHexButton:
            editor.searchFlags &= ~kSearchText;
            ShowTextMode(dialog, false);
            return TRUE;
        case kTextButton:
            editor.searchFlags |= kSearchText;
            ShowTextMode(dialog, true);
            return TRUE;
        case kFindButton:
            StoreRequest(dialog, 1);
            return TRUE;
        case kFindNextButton:
            StoreRequest(dialog, 2);
            return TRUE;
        case kCountButton:
            StoreRequest(dialog, 3);
            return TRUE;
        case kCancelButton:
        case IDCANCEL:   // Esc
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
