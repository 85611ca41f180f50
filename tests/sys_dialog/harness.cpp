/*
 * Runs a main window and modal dialogs on a test driver, so that a test can queue input and checks
 * before it calls run(), which blocks until the dialog ends. A repeating timer on the main window
 * runs one queued probe per tick inside whatever modal loop is active, and ends the active dialog
 * when no probe is left. The dialog procedure records the commands it gets and passes events to
 * the test's hooks. Both procedures reach the test through the global H, so one Harness can exist
 * at a time.
 */
#include "harness.h"

#include "dialog/dialog_init.h"
#include "runtime/kernel.h"
#include "user/window_system.h"

namespace dialog_test {
namespace {

constexpr UINT kWatchdog = 4242;

constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// WS_GROUP makes the field start a group. ES_MULTILINE matters to the edit tests, which expect no
// EN_CHANGE when such a field is set by a call.
constexpr DWORD kField = WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_TABSTOP | WS_GROUP;
constexpr DWORD kList = WS_BORDER | WS_VSCROLL | LBS_DISABLENOSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT |
                        LBS_HASSTRINGS;

// The numbers are id, x, y, width and height in dialog units. The order of the entries is the Tab
// order and decides which control a label's mnemonic leads to, so moving a line changes test
// results.
const DialogItemTemplate kSearchItems[] = {
    {"STATIC", "Search for:", 100, 2, 9, 35, 18, SS_LEFT},
    {"EDIT", "", 101, 42, 11, 181, 14, kField},
    {"BUTTON", "&Find", 104, 185, 29, 42, 19, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Find &Next", 105, 185, 56, 48, 20, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Cancel", 106, 196, 83, 32, 20, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "&Hex bytes", 102, 13, 40, 48, 12, BS_AUTORADIOBUTTON | WS_TABSTOP},
    {"BUTTON", "&Text", 103, 109, 40, 30, 12, BS_AUTORADIOBUTTON | WS_TABSTOP},
    {"BUTTON", "&Search entire file", 107, 12, 63, 84, 13, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", "&Match uppercase", 108, 110, 65, 72, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
};

const DialogItemTemplate kOffsetItems[] = {
    {"EDIT", "", 101, 42, 11, 76, 14, kField},
    {"BUTTON", "&Ok", 105, 18, 56, 24, 20, BS_PUSHBUTTON | WS_TABSTOP},
    {"STATIC", "New position:", 100, 2, 9, 35, 18, SS_LEFT},
    {"BUTTON", "Cancel", 106, 57, 56, 32, 20, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "&HEX", 102, 13, 40, 30, 12, BS_AUTORADIOBUTTON | WS_TABSTOP},
    {"BUTTON", "&DEC", 103, 53, 40, 30, 12, BS_AUTORADIOBUTTON | WS_TABSTOP},
    {"BUTTON", "O&CT", 104, 93, 40, 30, 12, BS_AUTORADIOBUTTON | WS_TABSTOP},
};

// Ids 1 and 2 belong to a field and a list here but equal IDOK and IDCANCEL, so commands with
// these ids need their code to be told apart.
const DialogItemTemplate kLoadFileItems[] = {
    {"STATIC", "File &Name:", 1090, 4, 4, 125, 10, SS_LEFT},
    {"EDIT", "", 1, 4, 13, 125, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_OEMCONVERT},
    {"STATIC", "&Directories:", -1, 137, 4, 95, 9, SS_LEFT},
    {"STATIC", "", 5, 137, 16, 95, 9, SS_LEFT | SS_NOPREFIX},
    {"STATIC", "Dri&ves:", 1091, 137, 103, 95, 9, SS_LEFT},
    {"BUTTON", "OK", 7, 238, 7, 54, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Cancel", 8, 238, 23, 54, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"LISTBOX", "", 2, 5, 33, 124, 53, kList},
    {"LISTBOX", "", 6, 137, 33, 94, 62, kList},
    {"COMBOBOX", "", 4, 139, 113, 55, 48,
     CBS_DROPDOWNLIST | WS_VSCROLL | CBS_DISABLENOSCROLL | WS_TABSTOP | CBS_SORT | CBS_HASSTRINGS},
    {"BUTTON", "Show &hidden files", 10, 7, 91, 80, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
};

// The last number is the length of the item array and has to be changed together with it.
const DialogTemplate kSearch = {kModal, 20, 36, 237, 108, "Search", nullptr, 0, kSearchItems, 9};
const DialogTemplate kOffset = {kModal, 20, 36, 160, 85, "Go to:", nullptr, 0, kOffsetItems, 7};
const DialogTemplate kLoadFile = {kModal, 5, 31, 304, 134, "Open file", "Helv", 8, kLoadFileItems, 11};

const ResourceEntry kEntries[] = {
    {ResourceType::Dialog, "SEARCH", &kSearch},
    {ResourceType::Dialog, "OFFSET", &kOffset},
    {ResourceType::Dialog, "LOADFILE", &kLoadFile},
};

// Counts timer and paint messages and drives the probes. The main window gets its timer even while
// a dialog disables it, which is what lets probes run in nested loops.
LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kWatchdog) {
        ++H->mainTimerMessages;
        HWND active = GetActiveWindow();
        if (!H->probes.empty()) {
            // The probe is taken off the queue before it runs, so a tick handled during the call
            // would take the next one and not the same again.
            auto probe = std::move(H->probes.front());
            H->probes.pop_front();
            probe(active);
        } else if (active && active != hwnd) {
            // Keeps a test from hanging when its dialog was not ended: run() then returns
            // kTimedOut. With nested dialogs one tick ends the active one and a later tick the
            // next.
            EndDialog(active, kTimedOut);
        }
        return 0;
    }
    if (message == WM_TIMER) ++H->mainTimerMessages;
    if (message == WM_PAINT) ++H->mainPaints;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

Harness* H = nullptr;

// H is set first because creating and painting the main window already calls MainProc, which uses
// it. The window system must be up before classes are registered, and the classes before the
// window is created.
Harness::Harness() {
    H = this;
    qsys::user::InitWindowSystem(driver);
    instance = qsys::CreateInstance(&ProgramResources);
    qsys::dialog::RegisterSystemClasses(qsys::CreateInstance(nullptr));
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = "DialogTestMain";
    RegisterClass(&wc);
    main = CreateWindow("DialogTestMain", "Main", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    UpdateWindow(main);
    SetTimer(main, kWatchdog, 1000, nullptr);
}

// H is cleared last, as a window procedure called during the shutdown would still use it.
Harness::~Harness() {
    qsys::user::ShutdownWindowSystem();
    H = nullptr;
}

int Harness::run(const char* name) { return DialogBox(instance, name, main, RecordingDialogProc); }

POINT Harness::CellOf(HWND control) {
    POINT pt{0, 0};
    ClientToScreen(control, &pt);
    return {pt.x / 8, pt.y / 16};
}

// Unpacks WM_COMMAND with the id in wParam and the control and code in the two halves of lParam.
// The cast to short keeps an id of -1 negative. A command is recorded before onCommand runs, so
// the hook can already find it; when a hook is set, its result replaces the ending on IDCANCEL.
BOOL CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        H->dialog = dialog;
        if (H->onInit) H->onInit(dialog);
        return TRUE;
    case WM_COMMAND: {
        int id = static_cast<short>(LOWORD(wParam));
        int code = HIWORD(lParam);
        H->commands.push_back({id, code, LOWORD(lParam) != 0});
        if (H->onCommand) return H->onCommand(dialog, id, code);
        if (id == IDCANCEL) EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    case WM_CLOSE:
        return H->onClose ? H->onClose(dialog) : FALSE;
    }
    return FALSE;
}

// Holds up to 511 bytes of text, so tests of longer text ask for the length instead.
std::string TextOf(HWND dialog, int id) {
    char buffer[512];
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

bool RowContains(int y, const std::string& text) { return H->driver.row(y).find(text) != std::string::npos; }

// Searches from the top and returns the first match, or -1; text split over two rows is not found.
int FindRow(const std::string& text) {
    for (int y = 0; y < H->driver.height(); ++y)
        if (RowContains(y, text)) return y;
    return -1;
}

}  // namespace dialog_test

// The 3 must match the number of entries in kEntries.
const ResourceModule ProgramResources = {dialog_test::kEntries, 3};
