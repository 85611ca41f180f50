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
#include "view/paint_view.h"
#include "view/scrolling.h"

namespace {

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
void OnChar(HWND window, WPARAM wParam, LPARAM) { EnterCharacter(window, LOBYTE(wParam)); }
void OnLButtonUp(HWND window, WPARAM, LPARAM lParam) {
    // Client coordinates are signed: a release outside the window is negative.
    PlaceCursorAtClick(window, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
}
// The editor's keys first; the rest scroll the view.
void OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam) {
    if (!HandleEditKey(window, LOBYTE(wParam), GetKeyState(VK_CONTROL) < 0)) HandleKeyDown(window, wParam, lParam);
}
void OnSetFocus(HWND window, WPARAM, LPARAM) { HandleSetFocus(window); }
void OnKillFocus(HWND window, WPARAM, LPARAM) { HandleKillFocus(window); }
void OnPaint(HWND window, WPARAM, LPARAM) { PaintView(window); }
void OnSize(HWND window, WPARAM wParam, LPARAM lParam) {
    MarkModeOnStatusRow(window);
    HandleSize(window, wParam, lParam);
}
void OnTimer(HWND window, WPARAM wParam, LPARAM) {
    if (wParam == kDraftTimer) WriteDraft();
}

const MessageEntry kMessageTable[] = {
    {WM_CLOSE, OnClose},
    {WM_DESTROY, OnDestroy},
    {WM_CHAR, OnChar},
    {WM_KEYDOWN, OnKeyDown},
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
    {205, FindPreviousCommand},
    {206, CountCommand},
    {204, ToggleEditMode},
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
        return DefWindowProc(window, message, wParam, lParam);
    }
    for (const MessageEntry& entry : kMessageTable) {
        if (entry.message != message) continue;
        if (entry.handler) entry.handler(window, wParam, lParam);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
