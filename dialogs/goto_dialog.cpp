// The go-to-offset dialog: an offset typed in hex, decimal or octal moves
// the view (and a placed edit cursor) there.
#include "dialogs/goto_dialog.h"

#include "view/scrolling.h"

#include <cstdio>

namespace {

constexpr int kField = 101;
constexpr int kHexButton = 102;
constexpr int kOctButton = 104;
constexpr int kOkButton = 105;
constexpr int kCancelButton = 106;
constexpr int kTextCapacity = sizeof editor.gotoText;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of c as a digit of the base, or -1.
int DigitValue(char c, uint32_t base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z') value = c - 'A' + 10;
    return value >= 0 && static_cast<uint32_t>(value) < base ? value : -1;
}

// Reads the field into gotoValue in the radix chosen.  A number that does
// not fit 64 bits (or a text longer than gotoText holds) is refused with a
// message, and the field keeps it, selected, for the user to mend.
bool ReadField(HWND dialog) {
    const HWND field = GetDlgItem(dialog, kField);
    GetDlgItemText(dialog, kField, editor.gotoText, kTextCapacity);
    if (GetWindowTextLength(field) < kTextCapacity && ParseGotoValue(editor.gotoRadix)) return true;
    MessageBox(dialog, "Error: The offset does not fit in 64 bits", editor.versionCaption, MB_OK | MB_ICONHAND);
    SetFocus(field);
    SendDlgItemMessage(dialog, kField, EM_SETSEL, 0, -1);
    return false;
}

void GoTo(HWND dialog) {
    if (!ReadField(dialog)) return;
    if (editor.gotoValue > editor.fileSize) editor.gotoValue = editor.fileSize;
    const FileOffset byte = editor.gotoValue == editor.fileSize ? editor.fileSize - 1 : editor.gotoValue;
    if (editor.editMode != 0 && editor.cursor >= 0) {
        editor.cursor = byte;
        editor.markStart = editor.cursor;
        editor.markLength = 1;
    } else if (editor.editMode == 0 && byte >= 0) {
        // View mode shows the byte gone to, as it shows a match.
        editor.markStart = byte;
        editor.markLength = 1;
        editor.gotoMarked = 1;
    }
    editor.topLine = editor.gotoValue / 16;
    SetScrollPos(editor.mainWindow, SB_VERT, ScrollPosFor(editor.topLine), TRUE);
    InvalidateClient(editor.mainWindow);
    EndDialog(dialog, 1);
}

// A radix button was clicked: the number typed is shown in the new radix.
void SwitchRadix(HWND dialog, int button) {
    if (!ReadField(dialog)) {
        CheckRadioButton(dialog, kHexButton, kOctButton, kHexButton + editor.gotoRadix);
        return;
    }
    CheckRadioButton(dialog, kHexButton, kOctButton, button);
    editor.gotoRadix = static_cast<uint16_t>(button - kHexButton);
    FormatGotoValue(editor.gotoRadix);
    SetDlgItemText(dialog, kField, editor.gotoText);
}

}  // namespace

// Hex and octal read plain digits; decimal reads an integer whose prefix
// picks its base (0x hex, 0b binary, 0 octal).  False, with *value left
// as it was, when the digits do not fit 64 bits.  A negative number, or no
// digit at all, gives 0; a value past the largest offset gives the largest.
bool ParseOffsetText(const char* text, uint16_t radix, FileOffset* value) {
    const char* p = text;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';

    uint32_t base = radix == 0 ? 16 : radix == 2 ? 8 : 10;
    if (radix == 1 && p[0] == '0') {
        if ((p[1] == 'x' || p[1] == 'X') && DigitValue(p[2], 16) >= 0) {
            base = 16;
            p += 2;
        } else if ((p[1] == 'b' || p[1] == 'B') && DigitValue(p[2], 2) >= 0) {
            base = 2;
            p += 2;
        } else {
            base = 8;
        }
    }

    uint64_t digits = 0;
    for (int digit; (digit = DigitValue(*p, base)) >= 0; ++p)
        if (__builtin_mul_overflow(digits, base, &digits) || __builtin_add_overflow(digits, digit, &digits))
            return false;
    *value = negative ? 0 : digits > INT64_MAX ? INT64_MAX : static_cast<FileOffset>(digits);
    return true;
}

void FormatOffsetText(char* text, size_t capacity, uint16_t radix, FileOffset value) {
    // An offset is never negative, so it reads the same as signed or unsigned.
    const char* format = radix == 0 ? "%llx" : radix == 2 ? "%llo" : "%lli";
    snprintf(text, capacity, format, static_cast<long long>(value));
}

bool ParseGotoValue(uint16_t radix) { return ParseOffsetText(editor.gotoText, radix, &editor.gotoValue); }

void FormatGotoValue(uint16_t radix) {
    FormatOffsetText(editor.gotoText, sizeof editor.gotoText, radix, editor.gotoValue);
}

void GotoCommand(HWND window) {
    DLGPROC proc = MakeProcInstance(GotoDialogProc, editor.appInstance);
    DialogBox(editor.appInstance, "OFFSET", editor.mainWindow, proc);
    FreeProcInstance(proc);
}

BOOL CALLBACK GotoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        CheckRadioButton(dialog, kHexButton, kOctButton, kHexButton);
        editor.gotoRadix = 0;
        return TRUE;

    case WM_CLOSE:
        EndDialog(dialog, 1);
        return TRUE;

    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kHexButton:
        case kHexButton + 1:
        case kOctButton:
            SwitchRadix(dialog, LOWORD(wParam));
            return TRUE;
        case kOkButton:
            GoTo(dialog);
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
