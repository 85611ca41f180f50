// The dialog keyboard: Tab order, Enter and Esc commands, mnemonics, Space
// on buttons and arrows within a radio group.
#include <algorithm>
#include <cctype>

#include "dialog/control_common.h"
#include "dialog/dialog_manager.h"

namespace qsys::dialog {
namespace {

// Zero stands for a command with no button behind it, as when Enter falls back to IDOK in a dialog
// that has no such button.
LPARAM FromButton(HWND button) {
    if (!button || !IsClass(button, "BUTTON")) return 0;
    return MAKELPARAM(reinterpret_cast<uintptr_t>(button), BN_CLICKED);
}

bool IsPushButton(UINT code) { return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

// Enter: the focused push button, else the default one, else IDOK.  A
// disabled button is not pressed.
void PressEnter(HWND dialog, HWND focus, UINT focusCode) {
    HWND button = nullptr;
    int id = IDOK;
    if (focus && focus != dialog && IsPushButton(focusCode)) {
        button = focus;
        id = GetDlgCtrlID(focus);
    } else {
        // The answer carries the id in its low word and DC_HASDEFID in its high word. Without that
        // flag the id stays IDOK.
        LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
        button = GetDlgItem(dialog, id);
    }
    // Only a button that exists and is disabled stops the command. When no control has the id, the
    // command is sent all the same.
    if (button && !IsWindowEnabled(button)) return;
    SendMessage(dialog, WM_COMMAND, static_cast<WORD>(id), FromButton(button));
}

void PressEscape(HWND dialog) {
    HWND button = GetDlgItem(dialog, IDCANCEL);
    if (button && IsClass(button, "BUTTON") && !IsWindowEnabled(button)) return;
    SendMessage(dialog, WM_COMMAND, IDCANCEL, FromButton(button));
}

bool IsRadio(HWND control) {
    if (!IsClass(control, "BUTTON")) return false;
    UINT kind = ButtonKind(control);
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

void MoveInRadioGroup(HWND focus, bool forward) {
    std::vector<HWND> radios;
    // The focused control is kept without the tests, so that the search below can find its place
    // among the radios.
    for (HWND c : GroupOf(focus))
        if (c == focus || (IsRadio(c) && TakesFocus(c))) radios.push_back(c);
    if (radios.size() < 2) return;
    auto at = std::find(radios.begin(), radios.end(), focus);
    size_t i = static_cast<size_t>(at - radios.begin());
    // Both directions wrap. With three radios, forward from 2 gives (2 + 1) % 3 = 0 and back from
    // 0 gives (0 + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned value from passing
    // below zero.
    size_t next = forward ? (i + 1) % radios.size() : (i + radios.size() - 1) % radios.size();
    HWND target = radios[next];
    SetFocus(target);
    // Only an automatic radio button is clicked on arrival; a plain BS_RADIOBUTTON just receives
    // the focus.
    if (ButtonKind(target) == BS_AUTORADIOBUTTON) SendMessage(target, BM_CLICK, 0, 0);
}

bool HasMnemonic(HWND control, char upper) {
    if (IsClass(control, "STATIC")) {
        // With SS_NOPREFIX an ampersand is ordinary text, so the label has no mnemonic.
        if (StyleOf(control) & SS_NOPREFIX) return false;
    } else if (!IsClass(control, "BUTTON")) {
        return false;
    }
    return MnemonicOf(WindowTextOf(control)) == upper;
}

// A mnemonic clicks its control and leaves the focus where it is (typing
// goes on in the field); a static text's gives the focus to the next
// control that takes it.  The search starts after the focus, so the
// same letter used twice reaches both.
bool ClickMnemonic(HWND dialog, HWND focus, WPARAM ch) {
    // The range test must come first: isalnum is defined only for unsigned char values and EOF,
    // and wParam may be larger.
    if (ch >= 0x80 || !std::isalnum(static_cast<int>(ch))) return false;
    char upper = static_cast<char>(std::toupper(static_cast<int>(ch)));
    std::vector<HWND> controls = ControlsOf(dialog);
    if (controls.empty()) return false;
    auto at = std::find(controls.begin(), controls.end(), focus);
    // With the focus at index 2 of 5 the start is 3 and the order is 3, 4, 0, 1, 2, so the focused
    // control is tried last. An unknown or null focus starts at 0.
    size_t start = at == controls.end() ? 0 : static_cast<size_t>(at - controls.begin()) + 1;
    for (size_t n = 0; n < controls.size(); ++n) {
        size_t i = (start + n) % controls.size();
        HWND c = controls[i];
        if (!IsShownInDialog(c) || !IsWindowEnabled(c) || !HasMnemonic(c, upper)) continue;
        if (!TakesFocus(c)) {
            // The walk begins just after the matched control, wraps, and stops before coming back
            // to it. If nothing takes the focus, the key still counts as used.
            for (size_t k = 1; k < controls.size(); ++k) {
                HWND next = controls[(i + k) % controls.size()];
                if (TakesFocus(next)) {
                    FocusControl(next);
                    break;
                }
            }
            return true;
        }
        SendMessage(c, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

// Pasted text arrives as characters without a key press: it is typed,
// never a mnemonic or a click.  A character counts as typed when it follows
// the key press that made it.
bool typedCharPending = false;

bool TakeTypedChar(const MSG& msg) {
    // Reading the flag also clears it, so one key press vouches for one character at most.
    bool typed = typedCharPending;
    typedCharPending = false;
    return typed && msg.wParam < 0x80;
}

}  // namespace
}  // namespace qsys::dialog

using namespace qsys::dialog;

// Walks once round the controls in tab order. For index 2 of 5, forward starts at 3, while
// backward starts at 2 + 4 = 6 and first tries (6 + 5) % 5 = 1. The given control comes last, so a
// lone tab stop returns itself.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> controls = ControlsOf(dialog);
    if (controls.empty()) return nullptr;
    auto at = std::find(controls.begin(), controls.end(), control);
    size_t count = controls.size();
    size_t start;
    if (at == controls.end())
        start = previous ? count - 1 : 0;
    else
        start = static_cast<size_t>(at - controls.begin()) + (previous ? count - 1 : 1);
    for (size_t n = 0; n < count; ++n) {
        size_t i = previous ? (start + count - n) % count : (start + n) % count;
        HWND c = controls[i];
        if ((StyleOf(c) & WS_TABSTOP) && TakesFocus(c)) return c;
    }
    return nullptr;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    // FALSE means the message was not touched and the caller must dispatch it. After this test the
    // result is TRUE, since whatever the dialog does not use is dispatched below.
    if (!dialog || !msg || !IsWindow(dialog) || !msg->hwnd || !IsInside(dialog, msg->hwnd)) return FALSE;
    HWND focus = GetFocus();
    if (focus && !IsInside(dialog, focus)) focus = nullptr;
    auto codeOf = [&](HWND w) {
        // The control sees the message itself, so its answer may depend on the key.
        return w ? static_cast<UINT>(SendMessage(w, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)))
                 : 0u;
    };
    switch (msg->message) {
    case WM_KEYDOWN: {
        UINT code = codeOf(focus);
        if (code & DLGC_WANTALLKEYS) break;
        switch (msg->wParam) {
        case VK_TAB:
            // This leaves only the inner switch; the key then reaches the control through the
            // dispatch at the end.
            if (code & DLGC_WANTTAB) break;
            if (HWND next = GetNextDlgTabItem(dialog, focus, ShiftDown() ? TRUE : FALSE)) FocusControl(next);
            return TRUE;
        case VK_RETURN:
            PressEnter(dialog, focus, code);
            return TRUE;
        case VK_ESCAPE:
            PressEscape(dialog);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS) break;
            if (focus && IsRadio(focus)) {
                MoveInRadioGroup(focus, msg->wParam == VK_RIGHT || msg->wParam == VK_DOWN);
                return TRUE;
            }
            break;
        }
        break;
    }
    case WM_CHAR: {
        UINT code = codeOf(focus);
        // TakeTypedChar has to run first, even when the control wants the character. Otherwise a
        // letter typed into an edit field would leave the flag set, and the next pasted character
        // would pass as typed.
        if (!TakeTypedChar(*msg) || (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))) break;
        if (msg->wParam == ' ' && focus && (code & DLGC_BUTTON)) {
            SendMessage(focus, BM_CLICK, 0, 0);
            return TRUE;
        }
        if (ClickMnemonic(dialog, focus, msg->wParam)) return TRUE;
        break;
    }
    case WM_SYSCHAR:
        if (TakeTypedChar(*msg) && ClickMnemonic(dialog, focus, msg->wParam)) return TRUE;
        break;
    }
    // Set before TranslateMessage, which produces the character message that will consume the
    // flag. Keys the dialog used up have returned already.
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) typedCharPending = true;
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}
