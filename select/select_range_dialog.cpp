// The Select range dialog: two fields, End or Length, and the radix.
#include "select/select_range_dialog.h"

#include "dialogs/goto_dialog.h"
#include "select/selection.h"

namespace {

constexpr int kStartField = 101;
constexpr int kEndButton = 102;
constexpr int kLengthButton = 103;
constexpr int kSecondField = 104;
// The radio buttons run hex, decimal, octal without a gap, so a button's number less kHexButton is
// the radix: 105 gives 0, 106 gives 1, 107 gives 2.
constexpr int kHexButton = 105;
constexpr int kOctButton = 107;
constexpr int kOkButton = 108;
constexpr int kCancelButton = 109;

// Both choices outlive the dialog: the next opening starts with the radix and the End or Length
// last switched to.
uint16_t radix = 0;
bool byLength = false;

void ShowValue(HWND dialog, int field, FileOffset value) {
    char text[32];
    FormatOffsetText(text, sizeof text, radix, value);
    SetDlgItemText(dialog, field, text);
}

// Reads a field in the current radix. On failure it tells the user, puts the focus back with the
// whole text selected, and leaves the caller to stop.
bool ReadValue(HWND dialog, int field, FileOffset* value) {
    char text[sizeof editor.gotoText];
    GetDlgItemText(dialog, field, text, sizeof text);
    // GetDlgItemText cuts a text too long for the buffer, and the part left could parse as a
    // different number; the field's full length shows that up.
    if (GetWindowTextLength(GetDlgItem(dialog, field)) < static_cast<int>(sizeof text) &&
        ParseOffsetText(text, radix, value))
        return true;
    MessageBox(dialog, "Error: The number does not fit in 64 bits", editor.versionCaption, MB_OK | MB_ICONHAND);
    SetFocus(GetDlgItem(dialog, field));
    SendDlgItemMessage(dialog, field, EM_SETSEL, 0, -1);
    return false;
}

// Starts from the selection, else the cursor in edit mode, else the first byte of the top line,
// held within the file. A selection of 16..31 shows 31 as its end or 16 as its length.
void Fill(HWND dialog) {
    FileOffset first, last;
    if (!SelectionBounds(&first, &last)) {
        first = editor.editMode != 0 && editor.cursor >= 0 ? editor.cursor : 16 * editor.topLine;
        if (first >= editor.fileSize) first = editor.fileSize > 0 ? editor.fileSize - 1 : 0;
        last = first;
    }
    ShowValue(dialog, kStartField, first);
    ShowValue(dialog, kSecondField, byLength ? last - first + 1 : last);
}

// The radix and End/Length buttons as radix and byLength have them.
void ShowChoices(HWND dialog) {
    CheckRadioButton(dialog, kHexButton, kOctButton, kHexButton + radix);
    CheckRadioButton(dialog, kEndButton, kLengthButton, byLength ? kLengthButton : kEndButton);
}

// A radix or End/Length button: the numbers typed are shown anew.
void Switch(HWND dialog, uint16_t newRadix, bool newByLength) {
    // The fields still hold text in the old radix, so both are read before radix changes. If
    // either fails, the buttons go back to the choices still in force.
    FileOffset start, second;
    if (!ReadValue(dialog, kStartField, &start) || !ReadValue(dialog, kSecondField, &second)) {
        ShowChoices(dialog);
        return;
    }
    // Both numbers lie in 0..INT64_MAX: what does not fit stops at the largest.
    if (newByLength != byLength) {
        // Start 16 with end 31 becomes length 16, and 16 + 16 - 1 gives 31 again. Start 0 with end
        // INT64_MAX has a length one too large to hold.
        const bool overflowed = newByLength ? __builtin_add_overflow(second - start, 1, &second)
                                            : __builtin_add_overflow(start, second - 1, &second);
        if (overflowed) second = INT64_MAX;
    }
    // An end before the start gives a length of zero or less, and start 0 with length 0 gives end
    // -1; both are shown as 0.
    if (second < 0) second = 0;
    radix = newRadix;
    byLength = newByLength;
    ShowChoices(dialog);
    ShowValue(dialog, kStartField, start);
    ShowValue(dialog, kSecondField, second);
}

// Any error returns before EndDialog, so the dialog stays open with what was typed.
void Select(HWND dialog) {
    FileOffset start, second, first, last;
    if (!ReadValue(dialog, kStartField, &start) || !ReadValue(dialog, kSecondField, &second)) return;
    const char* error = RangeFromFields(start, second, byLength, editor.fileSize, &first, &last);
    if (error) {
        MessageBox(dialog, error, editor.versionCaption, MB_OK | MB_ICONHAND);
        return;
    }
    EndDialog(dialog, 1);
    SelectBytes(editor.mainWindow, first, last);
}

BOOL CALLBACK SelectRangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        ShowChoices(dialog);
        Fill(dialog);
        // Typing replaces the start shown.
        SendDlgItemMessage(dialog, kStartField, EM_SETSEL, 0, -1);
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kEndButton:
        case kLengthButton: Switch(dialog, radix, LOWORD(wParam) == kLengthButton); return TRUE;
        case kHexButton:
        case kHexButton + 1:
        // Only the radix changes here; byLength is passed as it stands, so the second number keeps
        // its meaning.
        case kOctButton: Switch(dialog, static_cast<uint16_t>(LOWORD(wParam) - kHexButton), byLength); return TRUE;
        case kOkButton: Select(dialog); return TRUE;
        case kCancelButton:
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

const char* RangeFromFields(FileOffset start, FileOffset endOrLength, bool isLength, FileOffset size,
                            FileOffset* first, FileOffset* last) {
    if (size <= 0) return "Error: The file is empty";
    if (start >= size) return "Error: The start lies past the end of the file";
    if (isLength && endOrLength <= 0) return "Error: The length must be at least 1";
    FileOffset end = endOrLength;
    // A sum that overflows lies past any file's end, so the largest offset serves: the end is cut
    // to the last byte below. With size 100, start 90 and length 20, the end 109 becomes 99.
    if (isLength && __builtin_add_overflow(start, endOrLength - 1, &end)) end = INT64_MAX;
    if (end < start) return "Error: The end lies before the start";
    *first = start;
    *last = end < size ? end : size - 1;
    return nullptr;
}

void SelectRangeCommand(HWND window) {
    // An empty file has no byte to select, and a running search keeps the dialog from opening.
    if (editor.searchRunning || editor.fileSize <= 0) return;
    DLGPROC proc = MakeProcInstance(SelectRangeProc, editor.appInstance);
    DialogBox(editor.appInstance, "SELECT", editor.mainWindow, proc);
    FreeProcInstance(proc);
}
