// MessageBox: a dialog built on the fly, centred on the screen: an icon
// mark, the word-wrapped text and a row of buttons, the first the default.
#include <algorithm>
#include <string>
#include <vector>

#include "dialog/control_common.h"
#include "dialog/dialog_manager.h"
#include "dialog/static_icon.h"
#include "dialog/system_instance.h"
#include "dialog/text_wrap.h"

namespace qsys::dialog {
namespace {

struct ButtonSpec {
    int id;
    const char* label;
};

// The low four bits choose the set, and a value not listed gets OK alone, so the list is never
// empty. Its order is the order on screen, and the first entry becomes the default button.
std::vector<ButtonSpec> ButtonsFor(UINT type) {
    switch (type & 0x0F) {
    case MB_OKCANCEL: return {{IDOK, "&OK"}, {IDCANCEL, "&Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    default: return {{IDOK, "&OK"}};
    }
}

bool HasButton(UINT type, int id) {
    for (const ButtonSpec& b : ButtonsFor(type))
        if (b.id == id) return true;
    return false;
}

// The answer when the box is closed without a button: Cancel, or OK when
// it is the only button, or No.
int EscapeAnswer(UINT type) {
    if (HasButton(type, IDCANCEL)) return IDCANCEL;
    if (HasButton(type, IDNO)) return IDNO;
    return IDOK;
}

// The MB_ type arrives as the creation parameter and is kept in the window's user data, so that
// each later command can be checked against the buttons this box really has.
BOOL CALLBACK MessageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLong(hwnd, GWL_USERDATA, lParam);
        return TRUE;
    case WM_COMMAND: {
        UINT type = static_cast<UINT>(GetWindowLong(hwnd, GWL_USERDATA));
        int id = LOWORD(wParam);
        // A command from one of the box's own buttons ends it with that id. IDCANCEL without a
        // Cancel button ends an OK box with IDOK, but is ignored in a Yes/No box, which stays open
        // until one of the two is chosen.
        if (HasButton(type, id)) EndDialog(hwnd, id);
        else if (id == IDCANCEL && !HasButton(type, IDNO)) EndDialog(hwnd, EscapeAnswer(type));
        return TRUE;
    }
    }
    return FALSE;
}

constexpr int kButtonCols = 10;
constexpr int kButtonGap = 2;
constexpr int kMaxTextCols = 60;

}  // namespace
}  // namespace qsys::dialog

using namespace qsys::dialog;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // A stale owner handle counts as no owner, so the box still appears.
    if (owner && !IsWindow(owner)) owner = nullptr;
    owner = TopLevelOf(owner);
    std::string body = text ? text : "";
    std::string title = caption ? caption : "Error";
    CellSize cell = CharCell();
    int screenCols = std::max(1, GetSystemMetrics(SM_CXSCREEN) / cell.width);
    int screenRows = std::max(1, GetSystemMetrics(SM_CYSCREEN) / cell.height);

    UINT icon = type & 0xF0;
    int iconCols = icon ? 5 : 0;
    // The 6 is the 4 columns of padding added to the box below plus the 2 the screen keeps free.
    // With an icon, 40 screen columns leave 40 - 6 - 5 = 29 for text, and the box is then 5 + 29 +
    // 4 = 38 wide; 80 columns would leave 69, cut to 60.
    int roomCols = std::clamp(screenCols - 6 - iconCols, 1, kMaxTextCols);
    auto lines = WrapText(body, roomCols, false);
    int textCols = 1;
    for (auto line : lines) textCols = std::max(textCols, CellWidth(line));
    int textRows = std::max(1, static_cast<int>(lines.size()));

    std::vector<ButtonSpec> buttons = ButtonsFor(type);
    int count = static_cast<int>(buttons.size());
    int buttonsCols = count * kButtonCols + (count - 1) * kButtonGap;
    int cols = std::max({iconCols + textCols + 4, buttonsCols + 4, CellWidth(title) + 8});
    cols = std::max(1, std::min(cols, screenCols - 2));
    int rows = std::max(4, std::min(textRows + 4, screenRows - 3));
    // When the screen limits the height, the text gives way and the button row stays: on 24 rows
    // the box has at most 21, which leaves 17 for text, and further lines are not shown.
    textRows = std::max(1, rows - 4);

    // Dialog units: 4 per column, 8 per row.
    std::vector<DialogItemTemplate> items;
    if (icon) items.push_back({"STATIC", "", -1, 2 * 4, 1 * 8, 3 * 4, 1 * 8, IconStyle(icon)});
    // SS_NOPREFIX shows '&' as typed and matches the wrapping above, which was done without
    // prefixes; otherwise the two could break lines differently.
    items.push_back({"STATIC", body.c_str(), -1, (2 + iconCols) * 4, 1 * 8, textCols * 4, textRows * 8,
                     SS_LEFT | SS_NOPREFIX});
    int buttonRow = rows - 2;
    // In a box of 40 columns two buttons take 22, so they start at columns 9 and 21.
    int col = std::max(0, (cols - buttonsCols) / 2);
    for (int i = 0; i < count; ++i) {
        DWORD style = (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
        items.push_back({"BUTTON", buttons[static_cast<size_t>(i)].label, buttons[static_cast<size_t>(i)].id,
                         col * 4, buttonRow * 8, kButtonCols * 4, 1 * 8, style});
        col += kButtonCols + kButtonGap;
    }
    DialogTemplate tmpl{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, cols * 4, rows * 8,
                        title.c_str(), nullptr, 0, items.data(), static_cast<int>(items.size())};
    DialogState* state =
        CreateDialogFromTemplate(SystemInstance(), tmpl, owner, MessageBoxProc, static_cast<LPARAM>(type), true);
    if (!state) return 0;
    int answer = RunModalDialog(state);
    // -1 means that WM_QUIT ended the loop before a button did; the caller then gets the same
    // answer as for a closed box.
    return answer == -1 ? EscapeAnswer(type) : answer;
}
