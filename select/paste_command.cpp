// Pasting: the clipboard's text as bytes, at most what the file holds from
// the cursor on, stored as typing stores or written as one save.
#include "select/paste_command.h"

#include <cstdio>
#include <cstring>

#include "document/status_text.h"
#include "edit/cursor_keys.h"
#include "select/edit_commands.h"
#include "select/many_places.h"
#include "select/paste_forms.h"
#include "select/selection.h"
#include "select/status_say.h"

namespace {

// The bytes the text gives for the cursor's column, or -1 with the reason
// said.  Hex bytes go into a block of their own, for the paste's time.
int64_t BytesOfText(const char* text, size_t length, const uint8_t** bytes, HGLOBAL* block) {
    if (editor.editMode == 2) {
        *bytes = reinterpret_cast<const uint8_t*>(text);
        return static_cast<int64_t>(length);
    }
    const char* reason = "Not hex bytes";
    const int64_t count = ParsePastedHex(text, length, nullptr, &reason);
    if (count < 0) {
        SayInStatusRow(reason);
        return -1;
    }
    if (count == 0) return count;
    *block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(count));
    uint8_t* out = *block ? static_cast<uint8_t*>(GlobalLock(*block)) : nullptr;
    if (!out) {
        SayInStatusRow("Not enough memory");
        return -1;
    }
    ParsePastedHex(text, length, out, &reason);
    *bytes = out;
    return count;
}

void PasteBytes(HWND window, const uint8_t* bytes, int64_t count);

void Paste(HWND window, const char* text, size_t length) {
    const uint8_t* bytes = nullptr;
    HGLOBAL block = nullptr;
    const int64_t count = BytesOfText(text, length, &bytes, &block);
    if (count >= 0) PasteBytes(window, bytes, count);
    if (block) {
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

void PasteBytes(HWND window, const uint8_t* bytes, int64_t count) {
    if (count == 0) {
        SayInStatusRow("Nothing to paste");
        return;
    }
    const FileOffset room = editor.fileSize - editor.cursor;
    if (count > room) {
        char question[160], fit[32], all[32];
        FormatThousands(fit, sizeof fit, static_cast<uint64_t>(room));
        FormatThousands(all, sizeof all, static_cast<uint64_t>(count));
        snprintf(question, sizeof question, "Only %s of %s bytes fit. Paste %s?", fit, all, fit);
        if (MessageBox(window, question, "Paste", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
        count = room;
    }
    const FileOffset at = editor.cursor;
    const DosOverwriteRun run = {at, static_cast<uint32_t>(count), bytes, nullptr, static_cast<uint32_t>(count)};
    ClearSelection(window);
    if (!ChangeManyBytes(&run, 1)) return;
    // The cursor goes on after the bytes pasted, as after typing them.
    const FileOffset next = at + count < editor.fileSize ? at + count : editor.fileSize - 1;
    if (editor.editMode != 0 && editor.cursor >= 0) MoveCursorTo(window, CursorStep{next, editor.topLine});
    char message[48], pasted[32];
    FormatThousands(pasted, sizeof pasted, static_cast<uint64_t>(count));
    snprintf(message, sizeof message, "Pasted %s %s", pasted, count == 1 ? "byte" : "bytes");
    SayInStatusRow(message);
}

}  // namespace

void PasteCommand(HWND window) {
    if (editor.searchRunning) return;
    if (!CanChangeBytes()) {
        SayInStatusRow("Paste needs edit mode");
        return;
    }
    if (editor.cursor < 0 || editor.cursor >= editor.fileSize) {
        SayInStatusRow("Place the cursor first");
        return;
    }
    if (!OpenClipboard(window)) return;
    HGLOBAL block = GetClipboardData(CF_TEXT);
    const char* text = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!text) {
        CloseClipboard();
        SayInStatusRow("Nothing to paste");
        return;
    }
    // Open until the paste is over: the question it may ask runs a message
    // loop, and a paste arriving meanwhile must not free this text.
    Paste(window, text, strnlen(text, GlobalSize(block)));
    GlobalUnlock(block);
    CloseClipboard();
}

void PasteArrived(HWND window, WPARAM how) {
    if (how == PASTE_TOO_LARGE) SayInStatusRow("Cannot paste over 16 MiB");
    else PasteCommand(window);
}
