// Copying: the selection read in pieces past the window buffer, formatted
// piece by piece into one clipboard block.
#include "select/copy_command.h"

#include <cstdio>

#include "document/status_text.h"
#include "select/file_bytes.h"
#include "select/selection.h"
#include "select/status_say.h"

namespace {

// Turns the selection into text on the clipboard. Both commands end in CopySelection, one with hex
// pairs and the other with the form its dialog left in chosenForm. CopySelection allocates one
// block for the whole text, reads the file through a shared buffer, has a single CopyWriter format
// the pieces in file order, and hands the block to the clipboard last.
constexpr size_t kPieceBytes = 64 * 1024;
constexpr int kFirstFormButton = 101;   // one radio button per CopyForm, in its order
constexpr int kLastFormButton = 105;
constexpr int kOkButton = 106;
constexpr int kCancelButton = 107;

uint8_t piece[kPieceBytes];
CopyForm chosenForm = kCopyHexPairs;

BOOL CALLBACK CopyAsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CheckRadioButton(dialog, kFirstFormButton, kLastFormButton, kFirstFormButton + chosenForm);
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id >= kFirstFormButton && id <= kLastFormButton) {
            CheckRadioButton(dialog, kFirstFormButton, kLastFormButton, id);
            // The button ids run in the order of CopyForm, so 103 gives 2, kCopyCArray. The choice
            // is kept from the click on and is checked again when the dialog next opens.
            chosenForm = static_cast<CopyForm>(id - kFirstFormButton);
            return TRUE;
        }
        if (id == kOkButton) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (id == kCancelButton || id == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

}  // namespace

bool CopySelection(CopyForm form) {
    FileOffset first, last;
    if (!SelectionBounds(&first, &last)) return false;
    const FileOffset total = last - first + 1;
    if (total > kMostCopiedBytes) {
        MessageBox(editor.mainWindow, "The selection is larger than 16 MiB: nothing was copied.", "Copy",
                   MB_OK | MB_ICONASTERISK);
        return false;
    }
    const FileOffset pieces = (total + kPieceBytes - 1) / kPieceBytes;
    // CopyPieceCapacity summed over the pieces, plus 64 for FinishCopy and 64 that leave room for
    // the closing zero. For 100,000 bytes there are 2 pieces: 600,000 + 50,000 + 256 = 650,256.
    // The 16 MiB limit above keeps the size within a DWORD.
    const size_t capacity = static_cast<size_t>(6 * total + total / 2 + 64 * (pieces + 2));
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(capacity));
    char* text = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!text) {
        if (block) GlobalFree(block);
        MessageBox(editor.mainWindow, "Not enough memory to copy the selection.", "Copy", MB_OK | MB_ICONHAND);
        return false;
    }
    CopyWriter writer;
    BeginCopy(writer, form, static_cast<uint64_t>(total));
    size_t length = 0;
    for (FileOffset at = first; at <= last; at += kPieceBytes) {
        const size_t count = static_cast<size_t>(last - at + 1 < FileOffset{kPieceBytes} ? last - at + 1 : kPieceBytes);
        // A failed read gives up before the clipboard is opened, so what it held before stays.
        if (!ReadShownBytes(at, piece, count)) {
            GlobalUnlock(block);
            GlobalFree(block);
            MessageBox(editor.mainWindow, "Read error: nothing was copied.", "Copy", MB_OK | MB_ICONHAND);
            return false;
        }
        length += FormatCopyPiece(writer, piece, count, text + length);
    }
    length += FinishCopy(writer, text + length);
    text[length] = '\0';
    GlobalUnlock(block);
    if (!OpenClipboard(editor.mainWindow)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    // Once this succeeds the system owns the block, and it must not be freed here. On failure it
    // is still ours to free.
    const bool set = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    if (!set) {
        GlobalFree(block);
        return false;
    }
    char message[48], count[32];
    FormatThousands(count, sizeof count, static_cast<uint64_t>(total));
    snprintf(message, sizeof message, "Copied %s %s", count, total == 1 ? "byte" : "bytes");
    SayInStatusRow(message);
    return true;
}

void CopyCommand(HWND window) { CopySelection(kCopyHexPairs); }

void CopyAsCommand(HWND window) {
    DLGPROC proc = MakeProcInstance(CopyAsProc, editor.appInstance);
    const int chosen = DialogBox(editor.appInstance, "COPYAS", editor.mainWindow, proc);
    FreeProcInstance(proc);
    if (chosen == 1) CopySelection(chosenForm);
}
