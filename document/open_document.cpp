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
#include "edit/kept_edits.h"
#include "platform/directory_services.h"
#include "view/line_layout.h"
#include "view/scrolling.h"

namespace {

constexpr int kReadOnlyColumn = 40;
constexpr int kReadOnlyWidth = 10;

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

// Why a name names nothing that opens: what a plain open of it says (a
// directory, a device, a link that leads nowhere, a file used as a
// directory), else the look-up's own error.
int WhyNotFound(const char* name, int error) {
    int handle = dos_open(name, DOS_OPEN_READ);
    if (handle >= 0) {
        dos_close(handle);
        return error;
    }
    int why = dos_last_error();
    return why != 0 ? why : error;
}

// With long names: the name the plain file calls are given for the name
// the user gave, its directory part as given and the entry's short alias
// (or its long name, when it is a valid 8.3 name or has no alias).  The
// look-up neither enters the directory nor changes drive, so a directory
// that may be searched but not listed still opens its files, and the
// current directory stays whatever its length.  0, or why nothing opens.
int LongOpenName(const char* name, char* openName) {
    char directory[kNameCapacity] = {};
    uint16_t index = 0;
    const char* rest = name[0] != '\0' && name[1] == ':' ? name + 2 : name;
    SplitDirectory(rest, directory, &index);
    const char* bareName = rest + index;
    // A name without wildcards names its entry whatever it is: a device
    // opens by its name as a file does.
    const bool pattern = strpbrk(bareName, "*?") != nullptr;
    uint16_t attributes = editor.showHidden || !pattern ? kHiddenAndSystem : 0;
    int found = LongFindFirst(name, attributes, &findRecord);
    if (found == 0 && !FoundEntryIsNamed(bareName)) found = DOS_ERROR_FILE_NOT_FOUND;
    if (found == 0) {
        const char* entry = findRecord.alternateName[0] != '\0' ? findRecord.alternateName : findRecord.longName;
        size_t prefix = static_cast<size_t>(bareName - name);
        memcpy(openName, name, prefix);
        strcpy(openName + prefix, entry);
    }
    LongFindClose(&findRecord);
    return found == 0 ? 0 : WhyNotFound(name, found);
}

// Opens for reading and writing if it can, else for reading only; the
// handle, or -1.  readOnly tells which.
int OpenForEditing(const char* openName, bool& readOnly) {
    readOnly = dos_access(openName, DOS_ACCESS_WRITE) != 0;
    int handle = -1;
    if (!readOnly) {
        handle = dos_open(openName, DOS_OPEN_READWRITE);
        if (handle < 0) readOnly = true;
    }
    if (readOnly) handle = dos_open(openName, DOS_OPEN_READ);
    return handle;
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
    // Room for a directory part and an alias longer than the name it stands for.
    char openName[kNameCapacity + 16] = {};

    if (editor.editMode != 0) {
        editor.editMode = 0;
        HideCaret(editor.mainWindow);
    }
    editor.cursor = -1;
    ShowViewBitmap();
    editor.markLength = 0;
    editor.selectAnchor = editor.selectEnd = -1;   // a selection belongs to its file
    if (editor.fileHandle > 0) CommitWindow();

    // The new name is tried before the open file is closed: a name that
    // opens nothing leaves that file open, and says why.
    char given[kNameCapacity];
    CopyName(given, name);
    int lookUpFailure = 0;
    if (editor.longNames) lookUpFailure = given[0] != '\0' ? LongOpenName(given, openName) : DOS_ERROR_FILE_NOT_FOUND;
    else CopyName(openName, given);
    bool readOnly = false;
    int handle = lookUpFailure != 0 ? -1 : OpenForEditing(openName, readOnly);
    int failure = handle >= 0 ? 0 : lookUpFailure != 0 ? lookUpFailure : dos_last_error();
    editor.openFailure = static_cast<int16_t>(failure);
    if (handle < 0 && editor.fileHandle > 0 && given[0] != '\0') {
        InvalidateClient(editor.mainWindow);
        return;
    }

    if (editor.fileHandle > 0) dos_close(editor.fileHandle);
    CopyName(editor.fileName, given);
    editor.fileSize = 0;
    editor.readOnly = readOnly ? 1 : 0;
    editor.fileHandle = static_cast<int16_t>(handle);
    if (editor.fileHandle < 0) {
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
    OfferToPutBackKeptEdits();
}
