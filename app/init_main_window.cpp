// Creating the main window and bringing the state to its first file.
#include "app/application.h"

#include <cstring>

#include "document/open_document.h"
#include "edit/edit_mode.h"
#include "view/scrolling.h"

namespace {

constexpr int kStatusLabelLength = 7;   // "Offset:"

// The first blank-delimited word of the command line, up to 255 characters.
void FirstWord(const char* line, char* word) {
    int i = 0;
    if (line) {
        while (*line == ' ') ++line;
        while (i < kNameCapacity - 1 && line[i] != '\0' && line[i] != ' ') {
            word[i] = line[i];
            ++i;
        }
    }
    word[i] = '\0';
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
    char word[kNameCapacity];
    FirstWord(commandLine, word);
    if (word[0] != '\0')
        OpenDocument(word);
    else
        PostMessage(editor.mainWindow, WM_COMMAND, 100, 0);

    editor.searchRunning = 0;
    EnableMenuItem(editor.mainMenu, 203, MF_GRAYED);
    EnableMenuItem(editor.mainMenu, 202, MF_GRAYED);
    editor.findNextEnabled = 0;

    SetScrollRange(editor.mainWindow, SB_HORZ, 0, editor.hScrollMax, TRUE);

    editor.textColor = GetSysColor(COLOR_WINDOWTEXT);
    editor.backColor = GetSysColor(COLOR_WINDOW);
    editor.highlightTextColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    editor.highlightBackColor = GetSysColor(COLOR_HIGHLIGHT);
    return true;
}
