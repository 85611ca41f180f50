// The Fill dialog and the fill it asks for.
#include "select/fill_command.h"

#include <cstdio>
#include <cstring>

#include "select/edit_commands.h"
#include "select/hex_or_text.h"
#include "select/many_places.h"
#include "select/paste_forms.h"
#include "select/selection.h"

namespace {

// Fills the selection with a repeated pattern. The dialog parses its field into the shared pattern
// and patternLength, and closes with 1 only when that worked. FillCommand then describes the
// selection as runs that all point at that one pattern and passes them to ChangeManyBytes, which
// stores or writes them.
constexpr int kField = 101;
constexpr int kHexButton = 102;
constexpr int kOkButton = 104;
constexpr int kCancelButton = 105;
constexpr int kMostPatternBytes = 256;

uint8_t pattern[kMostPatternBytes];
// A fill of up to this many gigabytes at once.
constexpr FileOffset kMostFillRuns = 4096;
DosOverwriteRun fillRuns[kMostFillRuns];
int patternLength = 0;
bool hexPattern = true;

bool ReadDialog(HWND dialog) {
    char text[2 * kMostPatternBytes + 64];
    GetDlgItemText(dialog, kField, text, sizeof text);
    const char* reason = nullptr;
    patternLength = ReadFillPattern(text, hexPattern, pattern, kMostPatternBytes, &reason);
    // A length of zero or less leaves the dialog open with the reason shown, so FillCommand can
    // divide by patternLength after an OK.
    if (patternLength > 0) return true;
    MessageBox(dialog, reason, editor.versionCaption, MB_OK | MB_ICONHAND);
    SetFocus(GetDlgItem(dialog, kField));
    return false;
}

BOOL CALLBACK FillProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        ShowHexOrText(dialog, kHexButton, hexPattern);
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_COMMAND:
        if (ChooseHexOrText(dialog, kHexButton, LOWORD(wParam), &hexPattern)) return TRUE;
        switch (LOWORD(wParam)) {
        case kOkButton:
            if (ReadDialog(dialog)) EndDialog(dialog, 1);
            return TRUE;
        case kCancelButton:
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

int ReadFillPattern(const char* text, bool hex, uint8_t* out, int capacity, const char** reason) {
    const size_t length = strlen(text);
    int64_t count = static_cast<int64_t>(length);
    if (hex) {
        // The first pass has no output and only counts, so the length is checked against capacity
        // before the second pass below writes a byte.
        count = ParsePastedHex(text, length, nullptr, reason);
        if (count < 0) {
            static char box[64];   // the reason outlives the call: it is shown after
            snprintf(box, sizeof box, "Error: %s", *reason);
            *reason = box;
            return -1;
        }
    }
    if (count == 0) {
        *reason = "Error: Nothing to fill with";
        return -1;
    }
    if (count > capacity) {
        *reason = "Error: The pattern is longer than 256 bytes";
        return -1;
    }
    if (hex) ParsePastedHex(text, length, out, reason);
    else memcpy(out, text, length);
    return static_cast<int>(count);
}

void FillCommand(HWND window) {
    FileOffset first, last;
    if (editor.searchRunning || !CanChangeBytes() || !SelectionBounds(&first, &last)) return;
    DLGPROC proc = MakeProcInstance(FillProc, editor.appInstance);
    const int chosen = DialogBox(editor.appInstance, "FILL", editor.mainWindow, proc);
    FreeProcInstance(proc);
    if (chosen != 1) return;
    // Runs of about a gigabyte, each a whole number of patterns long so
    // that the pattern goes on from one to the next.
    const FileOffset step = (FileOffset{1} << 30) - (FileOffset{1} << 30) % patternLength;
    // The quotient is the index of the last run, so it must stay below the array's size. With a
    // 3-byte pattern a step is 1,073,741,823 bytes; a selection of exactly that length gives 0
    // here and takes one run.
    if ((last - first) / step >= kMostFillRuns) {
        MessageBox(window, "The selection is too large to fill at once.", "Fill", MB_OK | MB_ICONHAND);
        return;
    }
    unsigned count = 0;
    for (FileOffset at = first; at <= last; at += step) {
        // Only the last run can be shorter than a step, and it may end in the middle of a pattern.
        const FileOffset length = last - at + 1 < step ? last - at + 1 : step;
        // The null keep mask means whole bytes are replaced. The period makes the pattern start
        // again every patternLength bytes within the run.
        fillRuns[count++] = {at, static_cast<uint32_t>(length), pattern, nullptr, static_cast<uint32_t>(patternLength)};
    }
    // The runs touch one another, so the question counts them as one place.
    ChangeManyBytes(fillRuns, count);
}
