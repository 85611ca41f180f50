// Start-up, the message loop with its search pump, and the end.
#include "app/application.h"

#include <qdraft.h>

#include "app/app_commands.h"
#include "search/search_engine.h"
#include "select/edit_commands.h"

namespace {

HGLOBAL bufferMemory = nullptr;

void FreeWindowBuffer() {
    if (!bufferMemory) return;
    GlobalUnlock(bufferMemory);
    GlobalFree(bufferMemory);
    bufferMemory = nullptr;
    editor.windowBuffer = nullptr;
    editor.loadedBuffer = nullptr;
}

}  // namespace

int RunApplication(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    // The window and, behind it, its copy as read from the file.
    bufferMemory = GlobalAlloc(GMEM_FIXED, 2 * kWindowSize);
    editor.windowBuffer = bufferMemory ? static_cast<uint8_t*>(GlobalLock(bufferMemory)) : nullptr;
    editor.loadedBuffer = editor.windowBuffer ? editor.windowBuffer + kWindowSize : nullptr;
    if (!editor.windowBuffer) {
        if (bufferMemory) GlobalFree(bufferMemory);
        bufferMemory = nullptr;
        MessageBox(editor.mainWindow, "Error: Insufficient memory", editor.versionCaption, MB_OK);
        return 0;
    }
    if (!previous && !RegisterMainClass(instance)) {
        FreeWindowBuffer();
        return 0;
    }
    // A signal that ends the program writes the pending edits' draft.
    SetFatalExitHook(dos_draft_write_now);
    if (!InitMainWindow(instance, commandLine, showCommand)) {
        FreeWindowBuffer();
        return 0;
    }

    MSG msg = {};
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (!TranslateAccelerator(editor.mainWindow, editor.accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        ShowSaveAvailable();
        ShowEditCommandsAvailable();
        // The search runs on its own window-less timer's ticks and pauses
        // only while the window is minimised: a terminal that loses the
        // focus still shows it.
        if (msg.message == WM_TIMER && msg.hwnd == nullptr && editor.searchRunning && !IsIconic(editor.mainWindow))
            SearchTick();
    }
    SetFatalExitHook(nullptr);
    FreeWindowBuffer();
    return static_cast<int>(msg.wParam);
}
