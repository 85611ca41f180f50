// Modal dialogs from templates: creation in dialog units, the dialog window
// procedure (DefDlgProc) and the modal loop.
#include <qresource.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "dialog/control_common.h"
#include "dialog/dialog_manager.h"
#include "runtime/kernel.h"

namespace qsys::dialog {
namespace {

std::vector<std::unique_ptr<DialogState>> liveDialogs;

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

struct CellRect {
    int col, row, cols, rows;
};

CellRect CellRectOf(HWND control) {
    CellSize cell = CharCell();
    RECT rc{};
    GetWindowRect(control, &rc);
    POINT origin{rc.left, rc.top};
    ScreenToClient(GetParent(control), &origin);
    return {origin.x / cell.width, origin.y / cell.height, (rc.right - rc.left) / cell.width,
            (rc.bottom - rc.top) / cell.height};
}

// A label that does not fit its rounded width runs on to its right, into
// free space only: up to the next control on the same rows or the edge.
void RunOnLabels(DialogState& state, int clientCols) {
    std::vector<CellRect> rects;
    for (HWND c : state.controls) rects.push_back(CellRectOf(c));
    CellSize cell = CharCell();
    for (size_t i = 0; i < state.controls.size(); ++i) {
        int wanted = WantedCols(state.controls[i]);
        CellRect& r = rects[i];
        if (wanted <= r.cols) continue;
        int limit = clientCols;
        for (size_t j = 0; j < rects.size(); ++j) {
            const CellRect& o = rects[j];
            if (j == i || o.col <= r.col) continue;
            bool rowsMeet = o.row < r.row + r.rows && r.row < o.row + o.rows;
            if (rowsMeet) limit = std::min(limit, o.col);
        }
        int cols = std::min(wanted, limit - r.col);
        if (cols <= r.cols) continue;
        r.cols = cols;
        MoveWindow(state.controls[i], r.col * cell.width, r.row * cell.height, r.cols * cell.width,
                   r.rows * cell.height, FALSE);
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

DialogState* FindDialog(HWND dialog) {
    for (auto& state : liveDialogs)
        if (state->hwnd == dialog && dialog) return state.get();
    return nullptr;
}

HWND TopLevelOf(HWND hwnd) {
    while (hwnd && (StyleOf(hwnd) & WS_CHILD)) {
        HWND parent = GetParent(hwnd);
        if (!parent) break;
        hwnd = parent;
    }
    return hwnd;
}

bool IsInside(HWND ancestor, HWND hwnd) {
    for (int depth = 0; hwnd && depth < 64; ++depth) {
        if (hwnd == ancestor) return true;
        if (!(StyleOf(hwnd) & WS_CHILD)) return false;
        hwnd = GetParent(hwnd);
    }
    return false;
}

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
        int screenCols = GetSystemMetrics(SM_CXSCREEN) / cell.width;
        int screenRows = GetSystemMetrics(SM_CYSCREEN) / cell.height;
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
    liveDialogs.push_back(std::move(owned));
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

    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    LRESULT focusFirst = SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    if (!IsWindow(hwnd)) {
        std::erase_if(liveDialogs, [state](const auto& p) { return p.get() == state; });
        return nullptr;
    }
    if (focusFirst) {
        state->savedFocus = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    } else {
        HWND focus = GetFocus();
        if (focus && focus != hwnd && IsInside(hwnd, focus)) state->savedFocus = focus;
    }
    return state;
}

int RunModalDialog(DialogState* state) {
    HWND dialog = state->hwnd;
    HWND owner = state->owner;
    HWND previousFocus = GetFocus();
    bool reenableOwner = owner && IsWindowEnabled(owner);
    if (owner) EnableWindow(owner, FALSE);

    if (!state->ended) {
        ShowWindow(dialog, SW_SHOW);
        SetActiveWindow(dialog);
        if (state->savedFocus && IsWindow(state->savedFocus)) SetFocus(state->savedFocus);
        RefreshPushButtons(dialog);
    }

    bool quit = false;
    WPARAM quitCode = 0;
    while (!state->ended && IsWindow(dialog)) {
        MSG msg{};
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        // Timers without a window belong to the main loop: a modal loop
        // takes them away from it and gives them to no one.
        if (msg.message == WM_TIMER && !msg.hwnd && !msg.lParam) continue;
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    int result = quit ? -1 : state->result;
    if (owner && reenableOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (previousFocus && IsWindow(previousFocus)) SetFocus(previousFocus);
    std::erase_if(liveDialogs, [state](const auto& p) { return p.get() == state; });
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return result;
}

std::vector<HWND> ControlsOf(HWND dialog) {
    if (DialogState* state = FindDialog(dialog)) {
        std::vector<HWND> alive;
        for (HWND c : state->controls)
            if (IsWindow(c)) alive.push_back(c);
        return alive;
    }
    std::vector<HWND> children;
    for (HWND c = GetWindow(dialog, GW_CHILD); c && children.size() < 4096; c = GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    return children;
}

std::vector<HWND> GroupOf(HWND control) {
    std::vector<HWND> all = ControlsOf(GetParent(control));
    auto at = std::find(all.begin(), all.end(), control);
    if (at == all.end()) return {control};
    auto first = at;
    while (first != all.begin() && !(StyleOf(*first) & WS_GROUP)) --first;
    auto last = at + 1;
    while (last != all.end() && !(StyleOf(*last) & WS_GROUP)) ++last;
    return std::vector<HWND>(first, last);
}

bool IsShownInDialog(HWND control) { return (StyleOf(control) & WS_VISIBLE) != 0; }

bool TakesFocus(HWND control) {
    if (!IsShownInDialog(control) || !IsWindowEnabled(control)) return false;
    if (IsClass(control, "STATIC")) return false;
    if (IsClass(control, "BUTTON") && ButtonKind(control) == BS_GROUPBOX) return false;
    return true;
}

void FocusControl(HWND control) {
    SetFocus(control);
    if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, -1);
}

HWND EffectiveDefaultButton(HWND dialog) {
    HWND focus = GetFocus();
    if (focus && GetParent(focus) == dialog &&
        (SendMessage(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
        return focus;
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) return GetDlgItem(dialog, LOWORD(def));
    return nullptr;
}

void RefreshPushButtons(HWND dialog) {
    for (HWND c : ControlsOf(dialog))
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
            InvalidateRect(c, nullptr, TRUE);
}

namespace {

HWND FirstTabStop(HWND dialog) { return GetNextDlgTabItem(dialog, nullptr, FALSE); }

LRESULT DefaultDialogMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DialogState* state) {
    switch (message) {
    case WM_INITDIALOG:
        return state && state->proc ? FALSE : TRUE;
    case WM_CLOSE:
        if (state && !state->ended) {
            HWND cancel = GetDlgItem(hwnd, IDCANCEL);
            LPARAM from = cancel && IsClass(cancel, "BUTTON")
                              ? MAKELPARAM(reinterpret_cast<uintptr_t>(cancel), BN_CLICKED)
                              : 0;
            SendMessage(hwnd, WM_COMMAND, IDCANCEL, from);
        }
        return 0;
    case DM_GETDEFID:
        return state && state->defaultId ? MAKELONG(state->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (state) state->defaultId = static_cast<int>(wParam);
        RefreshPushButtons(hwnd);
        return TRUE;
    case WM_ACTIVATE: {
        HWND focus = GetFocus();
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (state && focus && focus != hwnd && IsInside(hwnd, focus)) state->savedFocus = focus;
            return 0;
        }
        DefWindowProc(hwnd, message, wParam, lParam);
        HWND target = state && state->savedFocus && IsWindow(state->savedFocus) ? state->savedFocus
                                                                                 : FirstTabStop(hwnd);
        if (target && GetFocus() != target) SetFocus(target);
        return 0;
    }
    case WM_SETFOCUS: {
        HWND target = state && state->savedFocus && IsWindow(state->savedFocus) ? state->savedFocus
                                                                                 : FirstTabStop(hwnd);
        if (target) SetFocus(target);
        return 0;
    }
    case WM_NEXTDLGCTL: {
        HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                             : GetNextDlgTabItem(hwnd, GetFocus(), wParam ? TRUE : FALSE);
        if (target) FocusControl(target);
        return 0;
    }
    case WM_COMMAND:
        return 0;
    case WM_NCDESTROY:
        SetWindowLong(hwnd, kStateSlot, 0);
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterDialogClass(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefDlgProc;
    wc.cbWndExtra = kExtraBytes;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = kDialogClass;
    RegisterClass(&wc);
}

}  // namespace qsys::dialog

using namespace qsys::dialog;

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = StateOf<DialogState>(dialog);
    if (state && state->proc) {
        BOOL handled = state->proc(dialog, message, wParam, lParam);
        if (message == WM_INITDIALOG) return handled;
        if (handled) return handled;
        state = StateOf<DialogState>(dialog);   // the procedure may have ended it
    }
    return DefaultDialogMessage(dialog, message, wParam, lParam, state);
}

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
