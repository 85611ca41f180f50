// Modal dialogs from templates: creation in dialog units, DialogBox and
// EndDialog.
#include <qresource.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "dialog/control_common.h"
#include "dialog/dialog_fit.h"
#include "dialog/dialog_manager.h"
#include "runtime/kernel.h"

namespace qsys::dialog {
namespace {

bool SameName(LPCSTR a, LPCSTR b) {
    auto isAtom = [](LPCSTR s) { return reinterpret_cast<uintptr_t>(s) <= 0xFFFF; };
    if (isAtom(a) || isAtom(b)) return a == b;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

int CellsOf(int units, int perCell) { return std::max(1, units / perCell); }

// The width a control's text wants, in cells, or 0 when it never runs on.
int WantedCols(HWND control) {
    if (IsClass(control, "STATIC")) {
        std::string text = WindowTextOf(control);
        return (StyleOf(control) & SS_NOPREFIX) ? CellWidth(text) : LabelWidth(text);
    }
    if (IsClass(control, "BUTTON")) {
        UINT kind = ButtonKind(control);
        if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
            kind == BS_AUTORADIOBUTTON)
            return LabelWidth(WindowTextOf(control)) + 4;
    }
    return 0;
}

// A field that a label in front of it runs into (the label's proportional
// text fitted in front of it, ours does not) gives up the cells the label
// needs when it keeps at least twice as many.
bool YieldsToLabel(HWND label, HWND next, int shortfall, int nextCols) {
    bool leftLabel = IsClass(label, "STATIC") && (StyleOf(label) & 0x0F) == SS_LEFT;
    bool field = IsClass(next, "EDIT") || IsClass(next, "COMBOBOX");
    return leftLabel && field && nextCols - shortfall >= 2 * shortfall;
}

// A label that does not fit its rounded width runs on to its right, into
// free space only: up to the next control on the same rows or the edge.
void RunOnLabels(DialogState& state, int clientCols) {
    std::vector<ControlCells> rects;
    for (HWND c : state.controls) rects.push_back(CellsOfControl(c));
    auto move = [&](size_t i) { PlaceControl(state.controls[i], rects[i], false); };
    for (size_t i = 0; i < state.controls.size(); ++i) {
        int wanted = WantedCols(state.controls[i]);
        ControlCells& r = rects[i];
        if (wanted <= r.cols) continue;
        int limit = clientCols;
        size_t next = rects.size();
        for (size_t j = 0; j < rects.size(); ++j) {
            const ControlCells& o = rects[j];
            if (j == i || o.col <= r.col) continue;
            bool rowsMeet = o.row < r.row + r.rows && r.row < o.row + o.rows;
            if (rowsMeet && o.col < limit) limit = o.col, next = j;
        }
        int shortfall = r.col + wanted - limit;
        if (shortfall > 0 && next < rects.size() &&
            YieldsToLabel(state.controls[i], state.controls[next], shortfall, rects[next].cols)) {
            rects[next].col += shortfall;
            rects[next].cols -= shortfall;
            move(next);
            limit += shortfall;
        }
        int cols = std::min(wanted, limit - r.col);
        if (cols <= r.cols) continue;
        r.cols = cols;
        move(i);
    }
}

DWORD ChildStyle(const DialogItemTemplate& item) {
    DWORD style = item.style | WS_CHILD | WS_VISIBLE;
    // Controls draw their own borders; a combo box's scroll bar belongs to
    // its drop-down list.
    style &= ~WS_BORDER;
    if (SameName(item.className, "COMBOBOX")) style &= ~(WS_VSCROLL | WS_HSCROLL);
    return style;
}

}  // namespace

DialogState* CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& tmpl, HWND owner,
                                      DLGPROC proc, LPARAM initParam, bool centred) {
    CellSize cell = CharCell();
    int cols = CellsOf(tmpl.cx, 4);
    int rows = CellsOf(tmpl.cy, 8);
    DWORD style = (tmpl.style & ~(WS_VISIBLE | WS_CHILD | WS_DISABLED)) | WS_POPUP;
    // Made roomy first so that the frame can be measured, then fitted.
    HWND hwnd = CreateWindow(kDialogClass, tmpl.caption ? tmpl.caption : "", style, 0, 0,
                             (cols + 8) * cell.width, (rows + 8) * cell.height, owner, nullptr, instance, nullptr);
    if (!hwnd) return nullptr;

    // The template gives the client size: add whatever frame and caption
    // the window manager puts around it.
    RECT window{}, client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    int width = cols * cell.width + (window.right - window.left) - (client.right - client.left);
    int height = rows * cell.height + (window.bottom - window.top) - (client.bottom - client.top);
    POINT at{0, 0};
    if (centred) {
        const auto [screenCols, screenRows] = ScreenCells();
        at.x = std::max(0, (screenCols - width / cell.width) / 2) * cell.width;
        at.y = std::max(0, (screenRows - height / cell.height) / 2) * cell.height;
    } else {
        at.x = (tmpl.x / 4) * cell.width;
        at.y = (tmpl.y / 8) * cell.height;
        if (owner) ClientToScreen(owner, &at);
    }
    MoveWindow(hwnd, at.x, at.y, width, height, FALSE);

    auto owned = std::make_unique<DialogState>();
    DialogState* state = owned.get();
    state->hwnd = hwnd;
    state->owner = owner;
    state->proc = proc;
    AddDialog(std::move(owned));
    AttachState(hwnd, state);

    for (int i = 0; i < tmpl.itemCount; ++i) {
        const DialogItemTemplate& item = tmpl.items[i];
        HWND control = CreateWindow(item.className, item.text ? item.text : "", ChildStyle(item),
                                    (item.x / 4) * cell.width, (item.y / 8) * cell.height,
                                    CellsOf(item.cx, 4) * cell.width, CellsOf(item.cy, 8) * cell.height,
                                    hwnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)),
                                    instance, nullptr);
        if (!control) continue;
        state->controls.push_back(control);
        if (IsClass(control, "BUTTON") && ButtonKind(control) == BS_DEFPUSHBUTTON && !state->defaultId)
            state->defaultId = item.id;
    }
    RunOnLabels(*state, cols);
    FitDialogToScreen(*state, cols, rows);

    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    LRESULT focusFirst = SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    if (!IsWindow(hwnd)) {
        RemoveDialog(state);
        return nullptr;
    }
    if (focusFirst) {
        state->savedFocus = GetNextDlgTabItem(hwnd, nullptr, FALSE);
        // The first focus selects an edit field's text, as Tab does: typing
        // replaces what the field was filled with.
        if (state->savedFocus) SelectAllText(state->savedFocus);
    } else {
        HWND focus = GetFocus();
        if (focus && focus != hwnd && IsInside(hwnd, focus)) state->savedFocus = focus;
    }
    return state;
}

}  // namespace qsys::dialog

using namespace qsys::dialog;

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
    auto* tmpl = static_cast<const DialogTemplate*>(
        qsys::FindResourceData(instance, ResourceType::Dialog, templateName));
    if (!tmpl) return -1;
    owner = TopLevelOf(owner);
    DialogState* state = CreateDialogFromTemplate(instance, *tmpl, owner, proc, 0, false);
    if (!state) return -1;
    return RunModalDialog(state);
}

BOOL EndDialog(HWND dialog, int result) {
    DialogState* state = FindDialog(dialog);
    if (!state) return FALSE;
    state->result = result;
    state->ended = true;
    PostMessage(dialog, WM_NULL, 0, 0);   // wakes the loop if it is waiting
    return TRUE;
}

// Procedure instances are the procedures themselves here.
DLGPROC MakeProcInstance(DLGPROC proc, HINSTANCE) { return proc; }
void FreeProcInstance(DLGPROC) {}

