// The title bar text and the status row's fields: the message and the
// cursor's position.
#include "document/status_text.h"

#include <cstdio>
#include <cstring>

#include "document/window_buffer.h"
#include "select/selection.h"

namespace {

constexpr int kMessageColumn = 12;
constexpr int kMessageWidth = 25;
// "Found at:" with an offset of 16 digits is one longer than the field: it
// runs on into the blanks before the read-only field, keeping one.
constexpr int kLongestMessage = kMessageWidth + 2;
// The cursor's position, right of the read-only field, to the row's end.
constexpr int kPositionColumn = 52;
constexpr int kPositionWidth = kStatusColumns - kPositionColumn;

// The selection's first and last offset in hex and its length, as much of
// it as the field holds.
void WriteSelection(char* field, FileOffset first, FileOffset last) {
    char length[40];
    FormatThousands(length, sizeof length, static_cast<uint64_t>(last - first + 1));
    char text[96];
    const char* unit = last == first ? "byte" : "bytes";
    int n = snprintf(text, sizeof text, "0x%llX-0x%llX  %s %s", static_cast<unsigned long long>(first),
                     static_cast<unsigned long long>(last), length, unit);
    if (n > kPositionWidth)
        n = snprintf(text, sizeof text, "0x%llX-0x%llX  %s", static_cast<unsigned long long>(first),
                     static_cast<unsigned long long>(last), length);
    memcpy(field, text, static_cast<size_t>(n < kPositionWidth ? n : kPositionWidth));
}

}  // namespace

void SetStatusMessage(const char* text) {
    char* field = editor.statusRow + kMessageColumn;
    memset(field, ' ', kLongestMessage);
    for (int i = 0; i < kLongestMessage && text[i] != '\0'; ++i) field[i] = text[i];
}

void SetStatusPosition() {
    char* field = editor.statusRow + kPositionColumn;
    memset(field, ' ', kPositionWidth);
    FileOffset first, last;
    if (SelectionBounds(&first, &last)) {
        WriteSelection(field, first, last);
        return;
    }
    if (editor.editMode == 0 || editor.cursor < 0) return;
    const unsigned long long at = static_cast<unsigned long long>(editor.cursor);
    char decimal[40];
    FormatThousands(decimal, sizeof decimal, at);
    char value[12] = "";
    if (WindowCovers(editor.cursor, editor.cursor)) {
        const uint8_t b = editor.windowBuffer[editor.cursor - editor.windowBase];
        snprintf(value, sizeof value, "  %02X %u", b, b);
    }
    char text[80];
    int length = snprintf(text, sizeof text, "0x%llX  %s%s", at, decimal, value);
    // Where the row is too short for all of it, the decimal offset goes.
    if (length > kPositionWidth) length = snprintf(text, sizeof text, "0x%llX%s", at, value);
    memcpy(field, text, static_cast<size_t>(length < kPositionWidth ? length : kPositionWidth));
}

int PercentOf(int64_t part, int64_t whole) {
    if (whole <= 0) return 0;
    // Two forms: a large whole is divided first, so that part · 100 never
    // has to be held.
    if (whole > 20000000) return static_cast<int>(part / (whole / 100));
    return static_cast<int>(part * 100 / whole);
}

void ComputePercent(FileOffset offset) {
    if (editor.fileSize == 0) return;
    editor.percent = static_cast<int16_t>(PercentOf(offset, editor.fileSize));
}

void FormatThousands(char* out, size_t size, uint64_t value) {
    char digits[24];
    snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
    size_t used = 0;
    int remaining = static_cast<int>(strlen(digits));
    for (const char* d = digits; *d != '\0' && used + 1 < size; ++d) {
        out[used++] = *d;
        --remaining;
        if (remaining > 0 && remaining % 3 == 0 && used + 1 < size) out[used++] = ',';
    }
    if (size > 0) out[used] = '\0';
}

void UpdateTitle() {
    if (editor.fileName[0] == '\0') {
        PostMessage(editor.mainWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Quillon"));
        return;
    }
    char* title = editor.titleText;
    int length = snprintf(title, sizeof editor.titleText, "Quillon     %s ( ", editor.fileName);
    // The size overwrites the prefix's last blank, right after the parenthesis.
    char* out = title + length - 1;
    FormatThousands(out, sizeof editor.titleText - static_cast<size_t>(out - title), editor.fileSize);
    out += strlen(out);
    const size_t used = static_cast<size_t>(out - title);
    snprintf(out, sizeof editor.titleText - used, " bytes) %2i %%", editor.percent);
    PostMessage(editor.mainWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title));
}
