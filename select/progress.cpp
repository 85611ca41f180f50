// Progress in the caption; the input queue looked at for Esc alone.
#include "select/progress.h"

#include <cstdio>

#include "document/status_text.h"

bool ShowProgress(const char* doing, int64_t done, int64_t total) {
    char title[64];
    snprintf(title, sizeof title, "Quillon     %s ... %2i %%", doing, PercentOf(done, total));
    SetWindowText(editor.mainWindow, title);
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
        if (msg.wParam == VK_ESCAPE) return false;
    return true;
}
