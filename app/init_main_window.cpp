// Creating the main window and bringing the state to its first file.
#include "app/application.h"

#include <qdos.h>

#include <cstring>

#include "document/open_document.h"
#include "document/open_failure.h"
#include "document/status_text.h"
#include "edit/edit_mode.h"
#include "view/scrolling.h"

namespace {

constexpr int kStatusLabelLength = 7;   // "Offset:"

// The first word of the command line: up to the next blank, or, when it
// begins with a quote, the text up to the closing quote (a long name with
// blanks).  False when it is longer than a name may be (255 characters): a
// name is never cut, since the cut one may name another file.
bool FirstWord(const char* line, char* word) {
    int i = 0;
    if (line) {
        while (*line == ' ') ++line;
        char end = ' ';
        if (*line == '"') {
            end = '"';
            ++line;
        }
        while (line[i] != '\0' && line[i] != end) {
            if (i == kNameCapacity - 1) {
                word[0] = '\0';
                return false;
            }
            word[i] = line[i];
            ++i;
        }
    }
    word[i] = '\0';
    return true;
}

// Opens the file named on the command line, or says why nothing is open.
// Without a name the Open command comes first.
void OpenCommandLineFile(const char* commandLine) {
    char word[kNameCapacity];
    if (!FirstWord(commandLine, word)) {
        SetStatusMessage(OpenFailureText(DOS_ERROR_NAME_TOO_LONG));
        return;
    }
    if (word[0] == '\0') {
        PostMessage(editor.mainWindow, WM_COMMAND, 100, 0);
        return;
    }
    OpenDocument(word);
    if (editor.openFailure != 0) SetStatusMessage(OpenFailureText(editor.openFailure));
}

}  // namespace

bool InitMainWindow(HINSTANCE instance, LPSTR commandLine, int showCommand) {
    editor.appInstance = instance;
    editor.accelerators = LoadAccelerators(instance, "ACCMAIN");
    editor.editBitmap = LoadBitmap(instance, "BITEDIT");
    editor.viewBitmap = LoadBitmap(instance, "BITVIEW");

    editor.mainWindow = CreateWindow("QuillonWClass", "Quillon", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                     nullptr, instance, nullptr);
    if (!editor.mainWindow) return false;

    editor.committing = 0;
    editor.journalProblemShown = 0;
    editor.draftTimerSet = 0;
    editor.mainMenu = GetMenu(editor.mainWindow);
    editor.fixedFont = GetStockObject(SYSTEM_FIXED_FONT);
    editor.editMode = 0;
    editor.cursor = -1;
    ShowModeBitmap(editor.mainWindow, editor.viewBitmap);

    ReadClientRect(editor.mainWindow);
    editor.searchFlags = 0;

    memcpy(editor.statusRow, "Offset:", kStatusLabelLength);
    memset(editor.statusRow + kStatusLabelLength, ' ', kStatusColumns - kStatusLabelLength);

    for (char* c = editor.alternateCaption; *c != '\0'; ++c) *c = static_cast<char>(~*c);

    ShowWindow(editor.mainWindow, showCommand);
    UpdateWindow(editor.mainWindow);

    // Long file names from version 3.95 on.
    const DWORD version = GetVersion();
    const int major = LOBYTE(version);
    const int minor = HIBYTE(version);
    if (major < 3 || (major == 3 && minor < 95)) editor.longNames = 0;

    OpenDocument("");
    OpenCommandLineFile(commandLine);

    editor.searchRunning = 0;
    EnableMenuItem(editor.mainMenu, 203, MF_GRAYED);
    EnableMenuItem(editor.mainMenu, 202, MF_GRAYED);
    editor.findNextEnabled = 0;

    SetScrollRange(editor.mainWindow, SB_HORZ, 0, editor.hScrollMax, TRUE);

    editor.textColor = GetSysColor(COLOR_WINDOWTEXT);
    editor.backColor = GetSysColor(COLOR_WINDOW);
    editor.highlightTextColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    editor.highlightBackColor = GetSysColor(COLOR_HIGHLIGHT);
    editor.matchTextColor = RGB(0, 0, 0);
    editor.matchBackColor = RGB(255, 255, 0);
    LOGFONT underlined = {};
    underlined.lfUnderline = 1;
    editor.matchFont = CreateFontIndirect(&underlined);
    return true;
}
