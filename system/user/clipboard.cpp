// The clipboard: one text, kept in the block the program handed over, and
// mirrored to the terminal's clipboard through the driver.
#include <cstring>
#include <string>

#include "user/window_manager.h"

namespace {

// Keeps one text handle and an open flag in a function-local static that the functions here share
// through Board(). A program opens the board, empties, sets or reads it, then closes it;
// TakePastedText works only while it is closed. The board owns the block it holds and frees it
// when emptied or replaced, which ends the life of a handle got from GetClipboardData.
struct Clipboard {
    bool open = false;
    HGLOBAL text = nullptr;
};

Clipboard& Board() {
    static Clipboard board;
    return board;
}

}  // namespace

BOOL OpenClipboard(HWND) {
    if (Board().open) return FALSE;
    Board().open = true;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!Board().open) return FALSE;
    Board().open = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard& board = Board();
    if (!board.open) return FALSE;
    if (board.text) GlobalFree(board.text);
    board.text = nullptr;
    return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data) {
    Clipboard& board = Board();
    const char* bytes = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    if (!board.open || format != CF_TEXT || !bytes) return nullptr;
    const size_t size = GlobalSize(data);
    // The text ends at the first NUL, or at the block's end if there is none: a 16-byte block
    // starting with "abc" and a NUL mirrors 3 bytes.
    const void* end = memchr(bytes, '\0', size);
    std::string text(bytes, end ? static_cast<const char*>(end) - bytes : size);
    GlobalUnlock(data);
    // Setting the handle already held must not free the block being kept.
    if (board.text && board.text != data) GlobalFree(board.text);
    board.text = data;
    qsys::user::WindowManager& wm = qsys::user::WM();
    if (wm.driver) wm.driver->setClipboard(text);
    return data;
}

HGLOBAL GetClipboardData(UINT format) {
    return Board().open && format == CF_TEXT ? Board().text : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) { return format == CF_TEXT && Board().text != nullptr; }

namespace qsys::user {

bool TakePastedText(const std::string& text) {
    Clipboard& board = Board();
    // Refused while a program has the board open, as it may be reading the block this would free.
    if (board.open) return false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
    char* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    // Failing here leaves the earlier text in place.
    if (!bytes) {
        if (block) GlobalFree(block);
        return false;
    }
    memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    // The terminal has the text on its own clipboard already: not mirrored.
    if (board.text) GlobalFree(board.text);
    board.text = block;
    return true;
}

}  // namespace qsys::user
