// The open-file dialog: a name field, the current directory's files and
// subdirectories, the drives, and whether hidden and system files show.
// Browsing changes the process's current drive and directory for good.
#include "dialogs/open_dialog.h"

#include <qdos.h>

#include "document/open_document.h"
#include "document/open_failure.h"
#include "document/status_text.h"
#include "dialogs/path_label.h"
#include "platform/directory_services.h"
#include "search/search_engine.h"

#include <cctype>
#include <cstdio>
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
char pathBuffer[kLongestDirectoryText];
char textBuffer[kNameCapacity];
char fileFilter[kNameCapacity] = "*.*";   // what the file list shows: a pattern typed, else all
char shownPath[kNameCapacity];

// False when the text does not fit the buffer or cannot be read; the
// buffer then holds whatever the failed call left in it.
bool ReadCurrentDirectory(char* buffer, int capacity = kNameCapacity) {
    if (editor.longNames) return LongGetCurrentDirectory(buffer, capacity) == 0;
    return ShortGetCurrentDirectory(buffer, capacity) != nullptr;
}

// How many characters the path label shows.
int LabelColumns(HWND dialog) {
    HWND label = GetDlgItem(dialog, kPathText);
    RECT area{};
    GetClientRect(label, &area);
    HDC dc = GetDC(label);
    SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    int charWidth = LOWORD(GetTextExtent(dc, "0", 1));
    ReleaseDC(label, dc);
    return charWidth > 0 ? (area.right - area.left) / charWidth : 0;
}

// Appends text when it fits the buffer; false (and unchanged) when not.
bool Append(char* buffer, const char* text, int capacity = kNameCapacity) {
    size_t used = strnlen(buffer, static_cast<size_t>(capacity));
    size_t length = strlen(text);
    if (used + length >= static_cast<size_t>(capacity)) return false;
    memcpy(buffer + used, text, length + 1);
    return true;
}

bool EndsWithBackslash(const char* text) {
    size_t length = strlen(text);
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
            ChangeDirectory("\\");   // nothing above can be listed, or the place is unknown
            return;
        }
    }
}

void Refill(HWND dialog) {
    FallBackToListableDirectory();
    FillDirectoryList(dialog);
    FillFileList(dialog);
}

// Enters a directory of the list or a typed one.  ".." that leads to a
// parent that may be searched but not listed goes on up to the nearest
// one that can be listed, as it would from a removed directory.
bool EnterDirectory(const char* name) {
    if (ChangeDirectory(name) == 0) return true;
    if (strcmp(name, "..") != 0) return false;
    char up[kNameCapacity] = "..";
    while (Append(up, "\\.."))
        if (ChangeDirectory(up) == 0) return true;
    return false;
}

// The drive box shows the current drive, the last one switched to.
void SelectCurrentDriveEntry(HWND dialog) {
    const char prefix[] = {'[', '-', static_cast<char>('a' + GetCurrentDrive() - 1), '\0'};
    LRESULT index = SendDlgItemMessage(dialog, kDriveBox, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(prefix));
    lastGoodDrive = static_cast<uint8_t>(index);
}

void EnterSelectedDirectory(HWND dialog) {
    if (!SelectedListText(dialog, kDirectoryList)) return;
    EnterDirectory(textBuffer);
    Refill(dialog);
}

// A typed directory may name its drive ("D:", "D:\\data"): the drive is
// selected too, and selected back when the directory cannot be entered.
bool EnterTypedDirectory(const char* name) {
    if (name[0] == '\0' || name[1] != ':') return EnterDirectory(name);
    int before = GetCurrentDrive();
    if (SelectDrive(tolower(static_cast<unsigned char>(name[0])) - 'a' + 1) != 0) return false;
    if (name[2] == '\0' || EnterDirectory(name)) return true;
    SelectDrive(before);
    return false;
}

bool HasWildcards(const char* name) { return strpbrk(name, "*?") != nullptr; }

// A typed name that is a directory is entered, and one with '*' or '?'
// that names no file filters the file list (from its directory, if it has
// one); either way the dialog stays.  False for a name to open.
bool TakeTypedDirectoryOrPattern(HWND dialog, const char* name) {
    if (name[0] == '\0') return false;
    if (!HasWildcards(name)) {
        if (!EnterTypedDirectory(name)) return false;
    } else {
        if (dos_access(name, DOS_ACCESS_EXISTS) == 0) return false;   // a file of that very name
        char directory[kNameCapacity] = {};
        uint16_t index = 0;
        const char* rest = name[0] != '\0' && name[1] == ':' ? name + 2 : name;
        SplitDirectory(rest, directory, &index);
        if (directory[0] != '\0' || rest != name) {
            size_t prefix = static_cast<size_t>(rest + index - name);
            memcpy(directory, name, prefix);
            directory[prefix] = '\0';
            if (!EnterTypedDirectory(directory)) return false;
        }
        strcpy(fileFilter, rest + index);
    }
    SelectCurrentDriveEntry(dialog);
    Refill(dialog);
    SendDlgItemMessage(dialog, kNameField, WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(HasWildcards(name) ? fileFilter : ""));
    editor.chosenFileName[0] = '\0';
    return true;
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
    strcpy(fileFilter, "*.*");
    CheckDlgButton(dialog, kHiddenBox, editor.showHidden ? BST_CHECKED : BST_UNCHECKED);
    SetErrorMode(SEM_FAILCRITICALERRORS);
    SendDlgItemMessage(dialog, kDriveBox, CB_DIR, DDL_DRIVES | DDL_EXCLUSIVE,
                       reinterpret_cast<LPARAM>("*"));
    SelectCurrentDriveEntry(dialog);
    Refill(dialog);
}

}  // namespace

void FillDirectoryList(HWND dialog) {
    // The path is read whole, however long, and fitted to its label; one
    // that cannot be read shows its drive and an ellipsis.
    if (!ReadCurrentDirectory(pathBuffer, kLongestDirectoryText))
        snprintf(pathBuffer, sizeof pathBuffer, "%c:\\\u2026", 'A' + GetCurrentDrive() - 1);
    pathBuffer[kLongestDirectoryText - 1] = '\0';
    if (!EndsWithBackslash(pathBuffer)) Append(pathBuffer, "\\", kLongestDirectoryText);
    FitPathToLabel(pathBuffer, LabelColumns(dialog), shownPath, kNameCapacity);
    SendDlgItemMessage(dialog, kPathText, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shownPath));
    SendDlgItemMessage(dialog, kDirectoryList, LB_RESETCONTENT, 0, 0);
    ListEntries(dialog, kDirectoryList, "*.*", kDirectoryAttribute, true);
}

void FillFileList(HWND dialog) {
    bool fits = ReadCurrentDirectory(patternBuffer);
    patternBuffer[kNameCapacity - 1] = '\0';
    fits = fits && (EndsWithBackslash(patternBuffer) || Append(patternBuffer, "\\"));
    fits = fits && Append(patternBuffer, fileFilter);
    // A directory whose text and pattern do not fit is searched by the
    // pattern alone, relative to it.
    if (!fits) strcpy(patternBuffer, fileFilter);
    SendDlgItemMessage(dialog, kFileList, LB_RESETCONTENT, 0, 0);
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
            if (GetFocus() == GetDlgItem(dialog, kDirectoryList) && SelectedListText(dialog, kDirectoryList)) {
                EnterSelectedDirectory(dialog);
                return TRUE;
            }
            SendDlgItemMessage(dialog, kNameField, WM_GETTEXT, kNameCapacity,
                               reinterpret_cast<LPARAM>(editor.chosenFileName));
            if (!TakeTypedDirectoryOrPattern(dialog, editor.chosenFileName)) Finish(dialog);
            return TRUE;
        case kCancelButton:
            editor.chosenFileName[0] = '\0';
            Finish(dialog);
            return TRUE;
        case kDriveBox:
            ChangeDrive(dialog);
            return TRUE;
        case kDirectoryList:
            // A click enters at once; the keyboard moves the selection, and
            // Enter or Space (a double click) enters.
            if (HIWORD(lParam) == LBN_DBLCLK ||
                (HIWORD(lParam) == LBN_SELCHANGE && GetCapture() == GetDlgItem(dialog, kDirectoryList)))
                EnterSelectedDirectory(dialog);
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
