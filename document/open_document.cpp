// Making a named file the open file and showing it from its start.
#include "document/open_document.h"

#include <qdos.h>

#include <cstring>

#include "document/save_recovery.h"
#include "document/status_text.h"
#include "document/window_buffer.h"
#include "edit/edit_mode.h"
#include "platform/directory_services.h"
#include "view/scrolling.h"

namespace {

constexpr int kReadOnlyColumn = 40;
constexpr int kReadOnlyWidth = 10;
constexpr uint16_t kHiddenAndSystem = 6;

// The name handed over, cut to fit the buffer.
void CopyName(char* to, const char* from) {
    int i = 0;
    for (; i < kNameCapacity - 1 && from[i] != '\0'; ++i) to[i] = from[i];
    to[i] = '\0';
}

void ShowViewBitmap() {
    ShowModeBitmap(editor.mainWindow, editor.viewBitmap);
}

}  // namespace

void SplitDirectory(const char* path, char* directory, uint16_t* index) {
    for (int p = static_cast<int>(strlen(path)) - 1; p >= 0; --p) {
        if (path[p] != '\\') continue;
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
        const char* rest = editor.fileName;
        if (editor.fileName[0] != '\0' && editor.fileName[1] == ':') {
            savedDrive = GetCurrentDrive();
            char letter = editor.fileName[0];
            if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
            if (SelectDrive(letter - 'A' + 1) != 0) reached = false;
            rest = editor.fileName + 2;
        }
        uint16_t index = 0;
        SplitDirectory(rest, directory, &index);
        if (directory[0] != '\0') {
            LongGetCurrentDirectory(savedDirectory);
            if (LongChangeDirectory(directory) != 0) reached = false;
        }
        uint16_t attributes = editor.showHidden ? kHiddenAndSystem : 0;
        if (reached && LongFindFirst(rest + index, attributes, &findRecord) == 0) {
            CopyName(openName, findRecord.alternateName[0] != '\0' ? findRecord.alternateName
                                                                   : findRecord.longName);
        }
        LongFindClose(&findRecord);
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

    if (editor.fileHandle < 0) {
        editor.readOnly = 0;
        editor.fileName[0] = '\0';
    }
    memset(editor.statusRow + kReadOnlyColumn, ' ', kReadOnlyWidth);
    if (editor.readOnly) memcpy(editor.statusRow + kReadOnlyColumn, "READ ONLY", 9);

    if (editor.fileHandle > 0) editor.fileSize = dos_filelength(editor.fileHandle);
    OfferToRestoreUnfinishedSave();
    editor.screenTop = 0;
    LoadWindowAt(0);
    editor.topLine = 0;
    editor.percent = 0;
    if (editor.fileSize < 0) editor.fileSize = 0;
    ComputeScrollRanges();
    editor.hScroll = 0;
    SetScrollPos(editor.mainWindow, SB_HORZ, 0, TRUE);
    SetStatusMessage("");
    InvalidateClient(editor.mainWindow);
    UpdateTitle();
}
