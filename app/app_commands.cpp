// About, Help, Exit, the quit question and the window's end.
#include "app/app_commands.h"

#include <qdos.h>

#include "document/window_buffer.h"

namespace {

constexpr const char* kHelpFile = "QUILLON.HLP";
constexpr UINT kSaveItem = 101;

}  // namespace

void AboutCommand(HWND window) {
    MessageBox(editor.mainWindow, "Quillon, a hex viewer and byte editor.\nVersion 1.1",
               editor.versionCaption, MB_OK);
}

void HelpCommand(HWND window) {
    WinHelp(editor.mainWindow, kHelpFile, HELP_INDEX, 0);
    editor.helpUsed = 1;
}

void ExitCommand(HWND window) { PostMessage(editor.mainWindow, WM_CLOSE, 0, 0); }

void SaveCommand(HWND window) { SaveWindow(); }

void ShowSaveAvailable() {
    const UINT state = GetMenuState(editor.mainMenu, kSaveItem, MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1)) return;
    const bool shown = (state & MF_GRAYED) == 0;
    if (shown != (editor.modified != 0))
        EnableMenuItem(editor.mainMenu, kSaveItem, editor.modified ? MF_ENABLED : MF_GRAYED);
}

void HandleClose(HWND window) {
    int answer = MessageBox(window, "Are you sure you want to quit?", "Exit", MB_OKCANCEL | MB_ICONQUESTION);
    // A second close request answered meanwhile may have ended the window.
    if (answer != IDOK || !IsWindow(window)) return;
    // Cancel at the save question discards the edits; it does not cancel quitting.
    CommitWindow();
    if (editor.fileHandle > 0) dos_close(editor.fileHandle);
    editor.fileHandle = 0;
    DestroyWindow(window);
}

void HandleDestroy(HWND window) {
    DeleteObject(editor.editBitmap);
    DeleteObject(editor.viewBitmap);
    DeleteObject(editor.matchFont);
    if (editor.helpUsed) WinHelp(window, "", HELP_QUIT, 0);
    PostQuitMessage(0);
}
