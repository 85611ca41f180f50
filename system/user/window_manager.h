// The window manager's own state, shared by the core files of system/user
// (not by the menus and scroll bars, which use window_internal.h).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "window_internal.h"

namespace qsys::user {

struct Timer {
    HWND hwnd = nullptr;
    UINT id = 0;
    UINT elapseMs = 1;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;   // NowUs()
};

struct Caret {
    HWND owner = nullptr;    // null: no caret
    int hideCount = 1;       // created hidden
    POINT pos = {0, 0};      // client pixels
};

struct PendingClick {
    HWND hwnd = nullptr;
    int col = -1, row = -1;
    uint64_t time = 0;
    bool valid = false;
};

// An input message with the modifiers that were down and the character the
// key types (for TranslateMessage).
struct QueuedInput {
    MSG msg;
    uint8_t mods = 0;
    char32_t ch = 0;
    uint64_t arrivedMs = 0;   // when the driver read the event behind it
};

struct WindowManager {
    display::Driver* driver = nullptr;
    Screen screen;
    // A handle is its slot's number plus one in the low 16 bits and the
    // slot's generation above; a freed slot is reused with the next
    // generation, so a stale handle never finds the new window.
    std::vector<std::unique_ptr<Window>> windows;   // by slot; empty when free
    std::vector<uint16_t> generations;              // by slot
    std::deque<uint32_t> freeSlots;                 // reused oldest first
    std::vector<HWND> topLevel;                     // bottom to top
    std::vector<std::unique_ptr<WindowClass>> classes;

    HWND focus = nullptr;
    HWND active = nullptr;
    HWND lastActive = nullptr;   // reactivated when the terminal regains the focus
    HWND capture = nullptr;
    bool appActive = true;       // the terminal has the focus
    HWND focusBeforeOut = nullptr;

    std::deque<MSG> posted;
    std::deque<QueuedInput> input;
    QueuedInput lastKey;         // the key message last taken from the queue
    uint64_t routingArrivedMs = 0;   // arrival of the driver event being routed
    bool lastTakenWasInput = false;  // the message last taken came from input
    uint64_t lastInputArrivedMs = 0; // and arrived then
    uint64_t lastKeyArrivedMs = 0;   // the arrival of the key message last taken
    uint64_t pressArrivedMs[3] = {}; // the latest press of each button (left, middle, right)
    bool modalInterruptsTyping = false;   // SetModalInterruptsTyping
    uint32_t modalLoops = 0;         // modal windows that began to take input
    bool quitPending = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT nextTimerId = 1;
    Caret caret;
    uint8_t keyMods = 0;         // modifiers of the input being handled
    bool mouseDown = false;
    // A terminal's paste being gathered for a window that takes it whole.
    std::string pasteText;
    HWND pasteTarget = nullptr;
    PendingClick lastClick;

    // Which window owns each cell, row by row as runs of one owner: run i
    // of row r is ownerRuns[rowRuns[r] + i], up to rowRuns[r + 1]; rebuilt
    // when stale.
    std::vector<OwnerRun> ownerRuns;
    std::vector<uint32_t> rowRuns;
    bool ownershipStale = true;
    bool desktopDirty = true;
    void (*overlay)(Screen&) = nullptr;
    std::string caption;          // the main window's caption the title was made from
    std::string title;            // the last title handed to the driver
    // Scratch lists of the search for a window to paint, kept to keep their room.
    std::vector<HWND> paintLevel, paintNextLevel;
};

// Inline: it is asked for on every message and every cell drawn.
inline WindowManager& WM() {
    static WindowManager manager;
    return manager;
}

// Window records.
HWND NewWindowHandle(std::unique_ptr<Window> window);
void FreeWindowHandle(HWND hwnd);
WindowClass* FindClass(const char* name);
Window* RootOf(Window& window);   // top-level ancestor (parent chain only)

// Layout of top-level windows after a change of the terminal size.
void LayoutAllWindows();
void MarkOwnershipStale();

// The input stage: turns one driver event into messages (or handles it).
void HandleInputEvent(const InputEvent& event);
// Records a press of the left button; true when it is the second of a
// double click (same window and cell, within the double-click time).
bool IsDoubleClick(HWND hwnd, int col, int row);
// The clipboard takes a terminal's paste as its text (not mirrored back to
// the terminal); false when it is open or out of memory.
bool TakePastedText(const std::string& text);

// Painting.
void AddUpdateRect(Window& window, const CellRect& cells, bool erase);
// Draws the non-client areas that are dirty and the desktop, then the overlay.
void ComposeScreen();
void PresentScreen();
// Paints every window that needs it, then presents the screen.
void PaintAndPresent();
void PaintNonClient(Window& window);
void PaintDesktop();

// Focus, activation, caret.
void SetFocusInternal(HWND hwnd);
void WindowGoing(Window& window);   // called by DestroyWindow / hide
void TerminalFocus(bool in);
bool TakesFocus(const Window& window);   // visible and enabled, with its parents
display::CursorState CaretCursor();
void DestroyCaretOf(HWND hwnd);

// Timers.
void KillTimersOf(HWND hwnd);
// The due time (NowUs()) of a timer that starts now and elapses after elapseMs.
uint64_t TimerDueIn(UINT elapseMs);

// Sends a message to a window procedure; 0 for a stale handle.
LRESULT SendTo(Window& window, UINT message, WPARAM wParam, LPARAM lParam);

// The UTF-8 form of a code point (at most 4 bytes); returns its length.
int EncodeUtf8(char32_t c, unsigned char* out);

// Pixels <-> cells.
inline int CellOfX(int x) { return x >= 0 ? x / kCellWidth : -((-x + kCellWidth - 1) / kCellWidth); }
inline int CellOfY(int y) { return y >= 0 ? y / kCellHeight : -((-y + kCellHeight - 1) / kCellHeight); }

// Minimizes or restores a top-level window.
void MinimizeWindow(Window& window);
void RestoreWindow(Window& window);

}  // namespace qsys::user
