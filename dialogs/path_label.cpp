// Fitting a long path into the path label: the drive says where, the end
// says which directory, and "…" says that something was left out.
#include "dialogs/path_label.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr char kEllipsis[] = "\xE2\x80\xA6";   // U+2026, one cell
constexpr int kDriveLength = 3;                // "C:\"

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int Cells(const char* text) {
    int cells = 0;
    for (; *text != '\0'; ++text)
        if (!IsContinuation(*text)) ++cells;
    return cells;
}

// Copies what fits and terminates; the copy never ends inside a character.
void CopyFitting(char* out, int capacity, const char* a, const char* b, const char* c) {
    int used = 0;
    bool whole = true;
    for (const char* part : {a, b, c})
        for (; *part != '\0'; ++part) {
            if (used + 1 >= capacity) {
                whole = false;
                break;
            }
            out[used++] = *part;
        }
    // A character cut short loses the bytes of it that were copied.
    if (!whole) {
        int lead = used;
        while (lead > 0 && IsContinuation(out[lead - 1])) --lead;
        if (lead > 0) {
            unsigned char first = static_cast<unsigned char>(out[--lead]);
            int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
            if (used - lead < length) used = lead;
        }
    }
    if (capacity > 0) out[used] = '\0';
}

}  // namespace

void FitPathToLabel(const char* path, int cols, char* out, int capacity) {
    int length = static_cast<int>(strlen(path));
    if (cols <= 0) {
        CopyFitting(out, capacity, "", "", "");
        return;
    }
    if (Cells(path) <= cols || length <= kDriveLength) {
        CopyFitting(out, capacity, path, "", "");
        return;
    }
    int room = cols - kDriveLength - 1;
    // The longest end that fits, from a backslash before the last name if
    // one will do, else from any character.
    const char* end = nullptr;
    for (const char* at = path + kDriveLength; at[0] != '\0' && at[1] != '\0'; ++at)
        if (*at == '\\' && Cells(at) <= room) {
            end = at;
            break;
        }
    if (!end) {
        end = path + length;
        int cells = 0;
        while (end > path + kDriveLength && cells < room) {
            --end;
            if (!IsContinuation(*end)) ++cells;
        }
        while (IsContinuation(*end)) ++end;
    }
    char drive[kDriveLength + 1];
    memcpy(drive, path, kDriveLength);
    drive[kDriveLength] = '\0';
    if (room < 0) drive[cols > 1 ? cols - 1 : 0] = '\0';
    CopyFitting(out, capacity, drive, kEllipsis, room > 0 ? end : "");
}
