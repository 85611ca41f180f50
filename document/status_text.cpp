// The title bar text and the status row's message field.
#include "document/status_text.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kMessageColumn = 12;
constexpr int kMessageWidth = 25;

}  // namespace

void SetStatusMessage(const char* text) {
    char* field = editor.statusRow + kMessageColumn;
    memset(field, ' ', kMessageWidth);
    for (int i = 0; i < kMessageWidth && text[i] != '\0'; ++i) field[i] = text[i];
}

void ComputePercent(FileOffset offset) {
    if (editor.fileSize == 0) return;
    // Two forms: a large file is divided first, so that offset · 100 never
    // has to be held.
    if (editor.fileSize > 20000000)
        editor.percent = static_cast<int16_t>(offset / (editor.fileSize / 100));
    else
        editor.percent = static_cast<int16_t>(offset * 100 / editor.fileSize);
}

void UpdateTitle() {
    if (editor.fileName[0] == '\0') {
        PostMessage(editor.mainWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Quillon"));
        return;
    }
    char digits[24];
    snprintf(digits, sizeof digits, "%lli", static_cast<long long>(editor.fileSize));

    char* title = editor.titleText;
    int length = snprintf(title, sizeof editor.titleText, "Quillon     %s ( ", editor.fileName);
    // The size overwrites the prefix's last blank, right after the parenthesis.
    char* out = title + length - 1;
    int remaining = static_cast<int>(strlen(digits));
    for (const char* d = digits; *d != '\0'; ++d) {
        *out++ = *d;
        --remaining;
        if (remaining > 0 && remaining % 3 == 0) *out++ = ',';
    }
    *out = '\0';
    const size_t used = static_cast<size_t>(out - title);
    snprintf(out, sizeof editor.titleText - used, " bytes) %2i %%", editor.percent);
    PostMessage(editor.mainWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title));
}
