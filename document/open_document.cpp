// Making a named file the open file and showing it from its start.
#include "document/open_document.h"

#include <qdos.h>
#include <qpath.h>

#include <cctype>
#include <cstring>

#include "document/save_recovery.h"
#include "document/status_text.h"
#include "document/window_buffer.h"
#include "edit/edit_mode.h"
#include "platform/directory_services.h"
#include "view/line_layout.h"
#include "view/scrolling.h"

namespace {

constexpr int kReadOnlyColumn = 40;
constexpr int kReadOnlyWidth = 10;
constexpr uint16_t kAnyEntry = kHiddenAndSystem | kDirectoryAttribute;   // hidden, system and directory entries too

// The name handed over, cut to fit the buffer.
void CopyName(char* to, const char* from) {
    int i = 0;
    for (; i < kNameCapacity - 1 && from[i] != '\0'; ++i) to[i] = from[i];
    to[i] = '\0';
}

// Whether the entry in the find record is the one the name names.  A name
// holding '*' or '?' is searched as a pattern, which may return another entry
// that it matches: only an entry of that very name will do.
bool SameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (toupper(static_cast<unsigned char>(*a)) != toupper(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

bool FoundEntryIsNamed(const char* bareName) {
    if (strpbrk(bareName, "*?") == nullptr) return true;
    return SameIgnoringCase(findRecord.longName, bareName) || SameIgnoringCase(findRecord.alternateName, bareName);
}

// Why a look-up of a plain name in the current directory found nothing: an
// entry the look-up does not return (a directory, or a device, pipe or
// socket) is named as such, else the look-up's own error stands.  A name
// that ends in a separator, or a bare drive, names a directory.
int WhyNotFound(const char* bareName, int error) {
    if (bareName[0] == '\0') return editor.fileName[0] != '\0' ? DOS_ERROR_IS_DIRECTORY : error;
    if (LongFindFirst(bareName, kAnyEntry, &findRecord) == 0 && FoundEntryIsNamed(bareName)) {
        if (findRecord.attributes & kDirectoryAttribute) error = DOS_ERROR_IS_DIRECTORY;
        else if (findRecord.attributes & kSystemAttribute) error = DOS_ERROR_NOT_REGULAR_FILE;
    }
    LongFindClose(&findRecord);
    return error;
}

void ShowViewBitmap() {
    ShowModeBitmap(editor.mainWindow, editor.viewBitmap);
}

}  // namespace

void SplitDirectory(const char* path, char* directory, uint16_t* index) {
    for (int p = static_cast<int>(strlen(path)) - 1; p >= 0; --p) {
        if (!IsDosPathSeparator(path[p])) continue;
        memcpy(directory, path, static_cast<size_t>(p) + 1);
        directory[p + 1] = '\0';
        *index = static_cast<uint16_t>(*index + p + 1);
        return;
    }
}

void OpenDocument(const char* name) {
    char openName[kNameCapacity] = {};
    char directory[kNameCapacity] = {};
    char savedDirectory[kNameCapacity] = {};
    int savedDrive = 0;   // none
    int lookUpFailure = 0;   // why the look-up left nothing to open

    if (editor.editMode != 0) {
        editor.editMode = 0;
        HideCaret(editor.mainWindow);
    }
    editor.cursor = -1;
    ShowViewBitmap();
    editor.markLength = 0;

    if (editor.fileHandle > 0) {
        CommitWindow();
        dos_close(editor.fileHandle);
    }
    CopyName(editor.fileName, name);

    if (editor.longNames) {
        // The short alias is opened from inside the file's own directory on
        // its own drive, so the plain file calls never see a long path.
        // A drive or directory that cannot be entered leaves nothing to open:
        // a file of that name in the current directory is another file.
        bool reached = true;
        int reachFailure = 0;
        const char* rest = editor.fileName;
        if (editor.fileName[0] != '\0' && editor.fileName[1] == ':') {
            savedDrive = GetCurrentDrive();
            char letter = editor.fileName[0];
            if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
            if (SelectDrive(letter - 'A' + 1) != 0) {
                reached = false;
                reachFailure = DOS_ERROR_INVALID_DRIVE;
            }
            rest = editor.fileName + 2;
        }
        uint16_t index = 0;
        SplitDirectory(rest, directory, &index);
        if (directory[0] != '\0') {
            LongGetCurrentDirectory(savedDirectory);
            if (int error = LongChangeDirectory(directory); error != 0 && reached) {
                reached = false;
                reachFailure = error;
            }
        }
        uint16_t attributes = editor.showHidden ? kHiddenAndSystem : 0;
        int found = reached ? LongFindFirst(rest + index, attributes, &findRecord) : 0;
        if (reached && found == 0 && !FoundEntryIsNamed(rest + index)) found = DOS_ERROR_FILE_NOT_FOUND;
        if (reached && found == 0) {
            CopyName(openName, findRecord.alternateName[0] != '\0' ? findRecord.alternateName
                                                                   : findRecord.longName);
        }
        LongFindClose(&findRecord);
        if (!reached) lookUpFailure = reachFailure;
        else if (found != 0) lookUpFailure = WhyNotFound(rest + index, found);
    } else {
        CopyName(openName, editor.fileName);
    }

    editor.fileSize = 0;
    editor.readOnly = dos_access(openName, DOS_ACCESS_WRITE) != 0;
    int handle = -1;
    if (!editor.readOnly) {
        handle = dos_open(openName, DOS_OPEN_READWRITE);
        if (handle < 0) editor.readOnly = 1;
    }
    if (editor.readOnly) handle = dos_open(openName, DOS_OPEN_READ);
    editor.fileHandle = static_cast<int16_t>(handle);

    if (directory[0] != '\0') LongChangeDirectory(savedDirectory);
    if (savedDrive != 0) SelectDrive(savedDrive);

    editor.openFailure = 0;
    if (editor.fileHandle < 0) {
        editor.openFailure = static_cast<int16_t>(lookUpFailure != 0 ? lookUpFailure : dos_last_error());
        editor.readOnly = 0;
        editor.fileName[0] = '\0';
    }
    memset(editor.statusRow + kReadOnlyColumn, ' ', kReadOnlyWidth);
    if (editor.readOnly) memcpy(editor.statusRow + kReadOnlyColumn, "READ ONLY", 9);

    if (editor.fileHandle > 0) editor.fileSize = dos_filelength(editor.fileHandle);
    editor.screenTop = 0;
    LoadWindowAt(0);
    editor.topLine = 0;
    editor.percent = 0;
    if (editor.fileSize < 0) editor.fileSize = 0;
    ComputeScrollRanges();
    editor.hScroll = 0;
    // A file of another size may need another width of offset, and the
    // rows another horizontal range.
    const int16_t digits = editor.offsetDigits;
    ComputeOffsetDigits();
    if (editor.offsetDigits != digits) ComputeHorizontalRange(editor.mainWindow);
    SetScrollPos(editor.mainWindow, SB_HORZ, 0, TRUE);
    SetStatusMessage("");
    InvalidateClient(editor.mainWindow);
    UpdateTitle();
    // Questions about the file come over its page, under its name.
    OfferToRestoreUnfinishedSave();
}
