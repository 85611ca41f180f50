// The live dialogs and the controls of a dialog: its tab order, groups,
// the focus rules and the default button.
#include <algorithm>
#include <memory>

#include "dialog/control_common.h"
#include "dialog/dialog_manager.h"

namespace qsys::dialog {
namespace {
// Owns the dialog states. Each is allocated on its own, so pointers to them survive growth of the
// vector.
std::vector<std::unique_ptr<DialogState>> liveDialogs;
}

void AddDialog(std::unique_ptr<DialogState> state) { liveDialogs.push_back(std::move(state)); }

// Destroys the state as well, so the pointer must not be used afterwards.
void RemoveDialog(DialogState* state) {
    std::erase_if(liveDialogs, [state](const auto& p) { return p.get() == state; });
}

DialogState* FindDialog(HWND dialog) {
    for (auto& state : liveDialogs)
        if (state->hwnd == dialog && dialog) return state.get();
    return nullptr;
}

// Climbs while the window is a child, so a popup is returned itself and not its owner.
HWND TopLevelOf(HWND hwnd) {
    while (hwnd && (StyleOf(hwnd) & WS_CHILD)) {
        HWND parent = GetParent(hwnd);
        if (!parent) break;
        hwnd = parent;
    }
    return hwnd;
}

// A window counts as inside itself. The climb ends at the first window that is not a child, so a
// popup is not inside its owner.
bool IsInside(HWND ancestor, HWND hwnd) {
    for (int depth = 0; hwnd && depth < 64; ++depth) {
        if (hwnd == ancestor) return true;
        if (!(StyleOf(hwnd) & WS_CHILD)) return false;
        hwnd = GetParent(hwnd);
    }
    return false;
}

// A registered dialog lists its recorded controls in creation order, without those since
// destroyed. Other windows have their child chain walked, up to 4096 entries.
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

// A group runs from a WS_GROUP control up to the next one. With A and D so marked among A B C D,
// asking for C gives A B C.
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

// Looks at the control's own style bit only, so controls in a dialog that is still hidden count as
// shown.
bool IsShownInDialog(HWND control) { return (StyleOf(control) & WS_VISIBLE) != 0; }

bool TakesFocus(HWND control) {
    if (!IsShownInDialog(control) || !IsWindowEnabled(control)) return false;
    if (IsClass(control, "STATIC")) return false;
    if (IsClass(control, "BUTTON") && ButtonKind(control) == BS_GROUPBOX) return false;
    return true;
}

void SelectAllText(HWND control) {
    // Only controls that report DLGC_HASSETSEL get the message; 0 to -1 selects everything.
    if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
}

void FocusControl(HWND control) {
    SetFocus(control);
    SelectAllText(control);
}

// A focused push button directly in the dialog comes before the default the dialog reports through
// DM_GETDEFID.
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

}  // namespace qsys::dialog
