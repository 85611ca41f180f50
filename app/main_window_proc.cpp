// The main window procedure: a table of messages and a table of menu
// commands, each entry naming the handler that owns it.
#include "app/application.h"

#include "app/app_commands.h"
#include "dialogs/goto_dialog.h"
#include "document/pending_draft.h"
#include "dialogs/open_dialog.h"
#include "edit/cursor_keys.h"
#include "edit/edit_mode.h"
#include "search/search_engine.h"
#include "select/copy_command.h"
#include "select/edit_commands.h"
#include "select/fill_command.h"
#include "select/paste_command.h"
#include "select/replace_dialog.h"
#include "select/select_range_dialog.h"
#include "select/selection.h"
#include "view/paint_view.h"
#include "view/scrolling.h"

namespace {

// Routes what the main window receives. WM_COMMAND is looked up by wParam in the command table,
// other messages in the message table, and a message listed in neither goes to DefWindowProc. The
// small adapters cut wParam and lParam down to what handlers with narrower signatures take.
typedef void (*MessageHandler)(HWND window, WPARAM wParam, LPARAM lParam);
typedef void (*CommandHandler)(HWND window);

struct MessageEntry {
    UINT message;
    MessageHandler handler;   // null: handled by doing nothing
};
struct CommandEntry {
    WPARAM command;
    CommandHandler handler;
};

void OnClose(HWND window, WPARAM, LPARAM) { HandleClose(window); }
void OnDestroy(HWND window, WPARAM, LPARAM) { HandleDestroy(window); }
// A typed byte goes where the cursor is: the selection is over.
void OnChar(HWND window, WPARAM wParam, LPARAM) {
    if (editor.editMode != 0 && editor.cursor >= 0 && !editor.searchRunning) ClearSelection(window);
    EnterCharacter(window, LOBYTE(wParam));
}
// Client coordinates are signed: a point outside the window is negative.
int16_t PointX(LPARAM lParam) { return static_cast<int16_t>(LOWORD(lParam)); }
int16_t PointY(LPARAM lParam) { return static_cast<int16_t>(HIWORD(lParam)); }
void OnLButtonDown(HWND window, WPARAM wParam, LPARAM lParam) {
    SelectionMouseDown(window, PointX(lParam), PointY(lParam), (wParam & MK_SHIFT) != 0);
}
void OnMouseMove(HWND window, WPARAM, LPARAM lParam) { SelectionMouseMove(window, PointX(lParam), PointY(lParam)); }
// A drag has put the cursor at its far end already; a click places it.
void OnLButtonUp(HWND window, WPARAM, LPARAM lParam) {
    if (!SelectionMouseUp(window, PointX(lParam), PointY(lParam)))
        PlaceCursorAtClick(window, PointX(lParam), PointY(lParam));
}
// Shift with a cursor key selects; the editor's keys next; the rest scroll
// the view.  A cursor move without Shift leaves the selection behind.
void OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam) {
    const uint16_t vk = LOBYTE(wParam);
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (GetKeyState(VK_SHIFT) < 0 && ExtendSelectionByKey(window, vk, control)) return;
    CursorMove move;
    if (editor.editMode != 0 && editor.cursor >= 0 && !editor.searchRunning && CursorMoveForKey(vk, control, &move))
        ClearSelection(window);
    if (!HandleEditKey(window, vk, control)) HandleKeyDown(window, wParam, lParam);
}
void OnSetFocus(HWND window, WPARAM, LPARAM) { HandleSetFocus(window); }
void OnKillFocus(HWND window, WPARAM, LPARAM) { HandleKillFocus(window); }
void OnPaint(HWND window, WPARAM, LPARAM) { PaintView(window); }
// A terminal's paste, its text on the clipboard.
void OnPaste(HWND window, WPARAM wParam, LPARAM) { PasteArrived(window, wParam); }
void OnSize(HWND window, WPARAM wParam, LPARAM lParam) {
    MarkModeOnStatusRow(window);
    HandleSize(window, wParam, lParam);
}
void OnTimer(HWND window, WPARAM wParam, LPARAM) {
    if (wParam == kDraftTimer) WriteDraft();
    else if (wParam == kDragScrollTimer) SelectionDragTimer(window);
}

const MessageEntry kMessageTable[] = {
    {WM_CLOSE, OnClose},
    {WM_DESTROY, OnDestroy},
    {WM_CHAR, OnChar},
    {WM_KEYDOWN, OnKeyDown},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_MOUSEMOVE, OnMouseMove},
    {WM_LBUTTONUP, OnLButtonUp},
    {WM_INITMENU, nullptr},
    {WM_MENUSELECT, nullptr},
    {WM_TIMER, OnTimer},   // the search's timer carries no window: see the message loop
    {WM_HSCROLL, HandleHScroll},
    {WM_VSCROLL, HandleVScroll},
    {WM_SIZE, OnSize},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnKillFocus},
    {WM_PAINT, OnPaint},
    {WM_PASTE, OnPaste},
};

const CommandEntry kCommandTable[] = {
    {303, AboutCommand},
    {301, HelpCommand},
    {110, ExitCommand},
    {102, GotoCommand},
    {100, OpenCommand},
    {101, SaveCommand},
    {201, FindCommand},
    {202, FindNextCommand},
    {203, StopSearchCommand},
    {407, EscapeCommand},
    {205, FindPreviousCommand},
    {206, CountCommand},
    {204, ToggleEditMode},
    {207, ReplaceCommand},
    {401, CopyCommand},
    {402, CopyAsCommand},
    {403, PasteCommand},
    {404, FillCommand},
    {405, SelectRangeCommand},
    {406, SelectAllCommand},
};

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        for (const CommandEntry& entry : kCommandTable) {
            if (entry.command == wParam) {
                entry.handler(window);
                break;
            }
        }
        // DefWindowProc gets the command even after a handler ran, and its result is returned.
        return DefWindowProc(window, message, wParam, lParam);
    }
    for (const MessageEntry& entry : kMessageTable) {
        if (entry.message != message) continue;
        if (entry.handler) entry.handler(window, wParam, lParam);
        // A listed message stops here, even with a null handler. For WM_CLOSE this matters:
        // DefWindowProc would destroy the window although the user answered Cancel in HandleClose.
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
