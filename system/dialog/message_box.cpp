// MessageBox: a dialog built on the fly, centred on the screen: an icon
// mark, the word-wrapped text and a row of buttons, the first the default.
// In a terminal too small for that, the question takes one row and says
// which keys answer it.
#include <algorithm>
#include <string>
#include <vector>

#include "dialog/control_common.h"
#include "dialog/dialog_manager.h"
#include "dialog/static_icon.h"
#include "dialog/system_instance.h"
#include "dialog/text_wrap.h"
#include "dialog/utf8_text.h"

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

BOOL CALLBACK MessageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLong(hwnd, GWL_USERDATA, lParam);
        return TRUE;
    case WM_COMMAND: {
        UINT type = static_cast<UINT>(GetWindowLong(hwnd, GWL_USERDATA));
        int id = LOWORD(wParam);
        // Enter on a box without buttons (the one-row form) takes the first.
        if (id == IDOK && !HasButton(type, IDOK)) id = ButtonsFor(type).front().id;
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
constexpr int kIconCols = 5;
// The smallest terminal a box with its frame, text and buttons fits: below
// it the question takes one row.
constexpr int kLeastBoxCols = 20;
constexpr int kLeastBoxRows = 6;

// The cells of a box: its client area (the frame adds a column each side,
// the caption a row and the bottom border another), where the text and the
// buttons go, and how the buttons are spaced.
struct BoxLayout {
    int cols = 1, rows = 1;
    int iconCols = 0;
    int margin = 2;
    int textRow = 1, textRows = 1, textCols = 1;
    int buttonRow = 0, buttonGap = kButtonGap;
    std::vector<int> buttonCols;
    int buttonsCols() const {
        int sum = 0;
        for (int c : buttonCols) sum += c;
        return sum + (static_cast<int>(buttonCols.size()) - 1) * buttonGap;
    }
};

// Roomy when there is room: blank rows around the text and wide buttons.
// Short of room, the buttons shrink to their labels, the icon goes, the
// text wraps narrower and the blank rows go, so the buttons stay on the
// screen down to the least box.
BoxLayout LayOut(const std::string& body, const std::string& title, UINT type, int screenCols, int screenRows) {
    const int maxCols = std::max(1, screenCols - 2);
    const int maxRows = std::max(1, screenRows - 2);
    const std::vector<ButtonSpec> buttons = ButtonsFor(type);
    BoxLayout box;
    for (size_t i = 0; i < buttons.size(); ++i) box.buttonCols.push_back(kButtonCols);
    if (box.buttonsCols() + 2 * box.margin > maxCols) {
        box.margin = 1;
        box.buttonGap = 1;
        for (size_t i = 0; i < buttons.size(); ++i) box.buttonCols[i] = LabelWidth(buttons[i].label) + 4;
    }
    box.iconCols = (type & 0xF0) ? kIconCols : 0;
    auto room = [&] { return std::clamp(maxCols - 2 * box.margin - box.iconCols, 1, kMaxTextCols); };
    if (box.iconCols && room() < 2 * kIconCols) box.iconCols = 0;
    auto lines = WrapText(body, room(), false);
    for (auto line : lines) box.textCols = std::max(box.textCols, CellWidth(line));
    box.textRows = std::max(1, static_cast<int>(lines.size()));

    // Blank rows above the text, between it and the buttons, and below
    // them, given up in that order from the bottom one as rows run short.
    bool blankAbove = true, blankBetween = true, blankBelow = true;
    auto rows = [&] { return box.textRows + 1 + blankAbove + blankBetween + blankBelow; };
    if (rows() > maxRows) blankBelow = false;
    if (rows() > maxRows) blankAbove = false;
    if (rows() > maxRows) blankBetween = false;
    if (rows() > maxRows) box.textRows = std::max(1, maxRows - 1);   // the buttons before the rest of the text
    box.rows = std::min(rows(), maxRows);
    box.textRow = blankAbove ? 1 : 0;
    box.buttonRow = box.rows - 1 - (blankBelow ? 1 : 0);
    box.cols = std::max({box.iconCols + box.textCols + 2 * box.margin, box.buttonsCols() + 2 * box.margin,
                         CellWidth(title) + 8});
    box.cols = std::clamp(box.cols, 1, maxCols);
    return box;
}

// What answers a box in one row: Enter for the first button, Esc for
// Cancel when there is one.
std::string AnswerHint(UINT type) {
    std::vector<ButtonSpec> buttons = ButtonsFor(type);
    auto plain = [](const char* label) {
        std::string text;
        for (const char* c = label; *c; ++c)
            if (*c != '&') text.push_back(*c);
        return text;
    };
    std::string hint = "Enter: " + plain(buttons.front().label);
    if (HasButton(type, IDCANCEL)) hint += ", Esc: Cancel";
    return hint;
}

// The question in one row over the owner's first client row (the whole
// screen's first row without an owner), cut to the width there is.
int RowQuestion(HWND owner, const std::string& body, UINT type, int screenCols, int screenRows) {
    std::string line = body + "  " + AnswerHint(type);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    line.resize(OffsetOfColumn(line, screenCols));
    int row = 0;
    if (owner) {
        POINT origin{0, 0};
        ClientToScreen(owner, &origin);
        row = std::clamp(origin.y / CharCell().height, 0, screenRows - 1);
    }
    DialogItemTemplate item{"STATIC", line.c_str(), -1, 0, 0, screenCols * 4, 8, SS_LEFT | SS_NOPREFIX};
    DialogTemplate tmpl{WS_POPUP, 0, 0, screenCols * 4, 8, "", nullptr, 0, &item, 1};
    DialogState* state =
        CreateDialogFromTemplate(SystemInstance(), tmpl, owner, MessageBoxProc, static_cast<LPARAM>(type), false);
    if (!state) return 0;
    MoveWindow(state->hwnd, 0, row * CharCell().height, screenCols * CharCell().width, CharCell().height, FALSE);
    int answer = RunModalDialog(state);
    return answer == -1 ? EscapeAnswer(type) : answer;
}

}  // namespace
}  // namespace qsys::dialog

using namespace qsys::dialog;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (owner && !IsWindow(owner)) owner = nullptr;
    owner = TopLevelOf(owner);
    std::string body = text ? text : "";
    std::string title = caption ? caption : "Error";
    const auto [screenCols, screenRows] = ScreenCells();
    if (screenCols < kLeastBoxCols || screenRows < kLeastBoxRows)
        return RowQuestion(owner, body, type, screenCols, screenRows);

    const BoxLayout box = LayOut(body, title, type, screenCols, screenRows);
    const UINT icon = type & 0xF0;
    // Dialog units: 4 per column, 8 per row.
    std::vector<DialogItemTemplate> items;
    if (box.iconCols)
        items.push_back({"STATIC", "", -1, box.margin * 4, box.textRow * 8, 3 * 4, 1 * 8, IconStyle(icon)});
    items.push_back({"STATIC", body.c_str(), -1, (box.margin + box.iconCols) * 4, box.textRow * 8,
                     std::min(box.textCols, box.cols - box.margin - box.iconCols) * 4, box.textRows * 8,
                     SS_LEFT | SS_NOPREFIX});
    std::vector<ButtonSpec> buttons = ButtonsFor(type);
    int col = std::max(0, (box.cols - box.buttonsCols()) / 2);
    for (size_t i = 0; i < buttons.size(); ++i) {
        DWORD style = (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
        items.push_back({"BUTTON", buttons[i].label, buttons[i].id, col * 4, box.buttonRow * 8,
                         box.buttonCols[i] * 4, 1 * 8, style});
        col += box.buttonCols[i] + box.buttonGap;
    }
    DialogTemplate tmpl{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, box.cols * 4, box.rows * 8,
                        title.c_str(), nullptr, 0, items.data(), static_cast<int>(items.size())};
    DialogState* state =
        CreateDialogFromTemplate(SystemInstance(), tmpl, owner, MessageBoxProc, static_cast<LPARAM>(type), true);
    if (!state) return 0;
    int answer = RunModalDialog(state);
    return answer == -1 ? EscapeAnswer(type) : answer;
}
