// The open-file dialog: a name field, the current directory's files and
// subdirectories, the drives, and whether hidden and system files show.
// Browsing changes the process's current drive and directory for good.
#include "dialogs/open_dialog.h"

#include "document/open_document.h"
#include "document/open_failure.h"
#include "document/status_text.h"
#include "platform/directory_services.h"
#include "search/search_engine.h"

#include <cctype>
#include <cstring>

namespace {

constexpr int kNameField = 1;
constexpr int kFileList = 2;
constexpr int kDriveBox = 4;
constexpr int kPathText = 5;
constexpr int kDirectoryList = 6;
constexpr int kOkButton = 7;
constexpr int kCancelButton = 8;
constexpr int kHiddenBox = 10;

// Kept while the dialog is up.
uint8_t lastGoodDrive = 0;
char patternBuffer[kNameCapacity];
char pathBuffer[kNameCapacity];
char textBuffer[kNameCapacity];

// False when the text does not fit 256 characters or cannot be read; the
// buffer then holds whatever the failed call left in it.
bool ReadCurrentDirectory(char* buffer) {
    if (editor.longNames) return LongGetCurrentDirectory(buffer) == 0;
    return ShortGetCurrentDirectory(buffer, kNameCapacity) != nullptr;
}

// Appends text when it fits the name buffer; false (and unchanged) when not.
bool Append(char* buffer, const char* text) {
    size_t used = strnlen(buffer, kNameCapacity);
    size_t length = strlen(text);
    if (used + length >= static_cast<size_t>(kNameCapacity)) return false;
    memcpy(buffer + used, text, length + 1);
    return true;
}

bool EndsWithBackslash(const char* text) {
    size_t length = strnlen(text, kNameCapacity);
    return length > 0 && text[length - 1] == '\\';
}

// Lists every entry a search of the pattern returns; directoriesOnly keeps
// the subdirectories (without ".") and drops the rest.
void ListEntries(HWND dialog, int list, const char* pattern, uint16_t attributes,
                 bool directoriesOnly) {
    auto add = [&](uint32_t entryAttributes, const char* name) {
        if (directoriesOnly && (!(entryAttributes & kDirectoryAttribute) || strcmp(name, ".") == 0))
            return;
        SendDlgItemMessage(dialog, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    };
    if (editor.longNames) {
        if (LongFindFirst(pattern, attributes, &findRecord) != 0) return;
        do {
            findRecord.longName[sizeof findRecord.longName - 1] = '\0';
            add(findRecord.attributes, findRecord.longName);
        } while (LongFindNext(&findRecord) == 0);
        LongFindClose(&findRecord);
    } else {
        if (ShortFindFirst(pattern, static_cast<uint8_t>(attributes), &shortFindRecord) != 0) return;
        do {
            shortFindRecord.name[sizeof shortFindRecord.name - 1] = '\0';
            add(shortFindRecord.attribute, shortFindRecord.name);
        } while (ShortFindNext(&shortFindRecord) == 0);
    }
}

// The text of the list's selected entry in textBuffer; false when none is
// selected (or it would not fit).
bool SelectedListText(HWND dialog, int list) {
    LRESULT index = SendDlgItemMessage(dialog, list, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) return false;
    LRESULT length = SendDlgItemMessage(dialog, list, LB_GETTEXTLEN, index, 0);
    if (length < 0 || length >= kNameCapacity) return false;
    SendDlgItemMessage(dialog, list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(textBuffer));
    return true;
}

int ChangeDirectory(const char* path) {
    return editor.longNames ? LongChangeDirectory(path) : ShortChangeDirectory(path);
}

bool AtDriveRoot() {
    char text[kNameCapacity];
    return ReadCurrentDirectory(text) && text[3] == '\0';
}

// Below a drive's root every directory that can be listed holds ".": when
// it cannot be found, the directory is gone or closed.
bool CurrentDirectoryListable() {
    if (editor.longNames) {
        int found = LongFindFirst(".", kDirectoryAttribute, &findRecord);
        LongFindClose(&findRecord);
        return found == 0;
    }
    return ShortFindFirst(".", static_cast<uint8_t>(kDirectoryAttribute), &shortFindRecord) == 0;
}

// A current directory that another program removed or closed would leave
// both lists empty and no ".." to leave by: the nearest parent that can be
// listed becomes current instead.  "..", then "..\..", and so on, since a
// parent may be gone too.
void FallBackToListableDirectory() {
    char up[kNameCapacity] = "..";
    while (!AtDriveRoot() && !CurrentDirectoryListable()) {
        if (ChangeDirectory(up) == 0) {
            strcpy(up, "..");
        } else if (!Append(up, "\\..")) {
            return;   // nothing above can be listed either
        }
    }
}

void Refill(HWND dialog) {
    FallBackToListableDirectory();
    FillDirectoryList(dialog);
    FillFileList(dialog);
}

void Finish(HWND dialog) {
    SetErrorMode(0);
    EndDialog(dialog, 1);
}

void ChangeDrive(HWND dialog) {
    LRESULT index = SendDlgItemMessage(dialog, kDriveBox, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return;
    LRESULT length = SendDlgItemMessage(dialog, kDriveBox, CB_GETLBTEXTLEN, index, 0);
    if (length < 3 || length >= kNameCapacity) return;
    SendDlgItemMessage(dialog, kDriveBox, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(textBuffer));
    // "[-c-]": the third character is the drive letter.
    int drive = tolower(static_cast<unsigned char>(textBuffer[2])) - 'a' + 1;
    SelectDrive(drive);
    if (GetCurrentDrive() != drive)
        SendDlgItemMessage(dialog, kDriveBox, CB_SETCURSEL, lastGoodDrive, 0);
    else
        lastGoodDrive = static_cast<uint8_t>(index);
    Refill(dialog);
}

void InitDialog(HWND dialog) {
    CheckDlgButton(dialog, kHiddenBox, editor.showHidden ? BST_CHECKED : BST_UNCHECKED);
    SetErrorMode(SEM_FAILCRITICALERRORS);
    SendDlgItemMessage(dialog, kDriveBox, CB_DIR, DDL_DRIVES | DDL_EXCLUSIVE,
                       reinterpret_cast<LPARAM>("*"));
    ReadCurrentDirectory(textBuffer);
    const char prefix[] = {'[', '-', textBuffer[0], '\0'};
    LRESULT index = SendDlgItemMessage(dialog, kDriveBox, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(prefix));
    lastGoodDrive = static_cast<uint8_t>(index);
    Refill(dialog);
}

}  // namespace

void FillDirectoryList(HWND dialog) {
    ReadCurrentDirectory(pathBuffer);
    pathBuffer[kNameCapacity - 1] = '\0';
    if (!EndsWithBackslash(pathBuffer)) Append(pathBuffer, "\\");
    SendDlgItemMessage(dialog, kPathText, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pathBuffer));
    SendDlgItemMessage(dialog, kDirectoryList, LB_RESETCONTENT, 0, 0);
    ListEntries(dialog, kDirectoryList, "*.*", kDirectoryAttribute, true);
}

void FillFileList(HWND dialog) {
    bool fits = ReadCurrentDirectory(patternBuffer);
    patternBuffer[kNameCapacity - 1] = '\0';
    fits = fits && (EndsWithBackslash(patternBuffer) || Append(patternBuffer, "\\"));
    fits = fits && Append(patternBuffer, "*.*");
    SendDlgItemMessage(dialog, kFileList, LB_RESETCONTENT, 0, 0);
    // A directory whose text or pattern does not fit is shown without files
    // rather than with the files of some other directory.
    if (!fits) return;
    ListEntries(dialog, kFileList, patternBuffer, editor.showHidden ? kHiddenAndSystem : 0, false);
}

void OpenCommand(HWND window) {
    DLGPROC proc = MakeProcInstance(OpenDialogProc, editor.appInstance);
    DialogBox(editor.appInstance, "loadfile", editor.mainWindow, proc);
    FreeProcInstance(proc);
    if (editor.chosenFileName[0] == '\0') return;
    // A running search belongs to the file it was started in.
    LeaveSearchOfThisFile(window);
    OpenDocument(editor.chosenFileName);
    if (editor.openFailure != 0) SetStatusMessage(OpenFailureText(editor.openFailure));
}

BOOL CALLBACK OpenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog);
        return TRUE;

    case WM_CLOSE:
        editor.chosenFileName[0] = '\0';
        Finish(dialog);
        return FALSE;

    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kOkButton:
            SendDlgItemMessage(dialog, kNameField, WM_GETTEXT, kNameCapacity,
                               reinterpret_cast<LPARAM>(editor.chosenFileName));
            Finish(dialog);
            return TRUE;
        case kCancelButton:
            editor.chosenFileName[0] = '\0';
            Finish(dialog);
            return TRUE;
        case kDriveBox:
            ChangeDrive(dialog);
            return TRUE;
        case kDirectoryList:
            if (SelectedListText(dialog, kDirectoryList)) {
                ChangeDirectory(textBuffer);
                Refill(dialog);
            }
            return TRUE;
        case kFileList:
            if (SelectedListText(dialog, kFileList))
                SendDlgItemMessage(dialog, kNameField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(textBuffer));
            return TRUE;
        case kHiddenBox:
            editor.showHidden =
                SendDlgItemMessage(dialog, kHiddenBox, BM_GETCHECK, 0, 0) != 0 ? 1 : 0;
            Refill(dialog);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
