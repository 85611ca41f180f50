// The dialog window procedure: the dialog procedure first, then the
// defaults (WM_CLOSE as IDCANCEL, the default button, focus kept across
// deactivation).
#include "dialog/control_common.h"
#include "dialog/dialog_manager.h"

namespace qsys::dialog {
namespace {

// A null control is not in the list, so the forward search begins at the first control.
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
            // Closing only sends the command, with or without a cancel button; it does not destroy
            // the window here. Once the dialog has ended, a further WM_CLOSE sends nothing.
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
            // Focus on the dialog window itself is not recorded, so an earlier saved control is
            // kept.
            if (state && focus && focus != hwnd && IsInside(hwnd, focus)) state->savedFocus = focus;
            return 0;
        }
        DefWindowProc(hwnd, message, wParam, lParam);
        // The saved control may have been destroyed in the meantime; the first tab stop then takes
        // its place.
        HWND target = state && state->savedFocus && IsWindow(state->savedFocus) ? state->savedFocus
                                                                                 : FirstTabStop(hwnd);
        if (target && GetFocus() != target) SetFocus(target);
        return 0;
    }
    case WM_SETFOCUS: {
        HWND target = state && state->savedFocus && IsWindow(state->savedFocus) ? state->savedFocus
                                                                                 : FirstTabStop(hwnd);
        // The dialog window passes the focus on to a control and keeps it only when there is no
        // target.
        if (target) SetFocus(target);
        return 0;
    }
    case WM_NEXTDLGCTL: {
        // A nonzero lParam makes wParam the window to focus; otherwise wParam gives the direction,
        // nonzero meaning backwards.
        HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                             : GetNextDlgTabItem(hwnd, GetFocus(), wParam ? TRUE : FALSE);
        if (target) FocusControl(target);
        return 0;
    }
    case WM_COMMAND:
        return 0;
    case WM_NCDESTROY:
        // Messages that arrive after this find no state, which is why the cases above test it for
        // null.
        SetWindowLong(hwnd, kStateSlot, 0);
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterDialogClass(HINSTANCE instance) {
    RegisterSystemClass(instance, kDialogClass, DefDlgProc, 0, COLOR_WINDOW);
}

}  // namespace qsys::dialog

using namespace qsys::dialog;

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = StateOf<DialogState>(dialog);
    if (state && state->proc) {
        BOOL handled = state->proc(dialog, message, wParam, lParam);
        // The answer to WM_INITDIALOG is returned even when it is FALSE, so it does not go on to
        // the defaults. For other messages FALSE means not handled.
        if (message == WM_INITDIALOG) return handled;
        if (handled) return handled;
        state = StateOf<DialogState>(dialog);   // the procedure may have ended it
    }
    return DefaultDialogMessage(dialog, message, wParam, lParam, state);
}
