// Calls on a dialog's controls by id.
#include <utility>

#include "dialog/control_common.h"
#include "dialog/dialog_manager.h"

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    // A missing control gives 0, which a control may also answer itself, so the caller cannot tell
    // the two apart.
    return control ? SendMessage(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    // A null text clears the control, because an empty string is sent in its place.
    SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    return TRUE;
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount) {
    HWND control = GetDlgItem(dialog, id);
    if (!control || !buffer || maxCount <= 0) {
        // A missing control still leaves an empty string in the buffer, so the caller can read it
        // without testing the result. With maxCount 0 there is no room even for the NUL and
        // nothing is written.
        if (buffer && maxCount > 0) buffer[0] = '\0';
        return 0;
    }
    return static_cast<int>(SendMessage(control, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                        reinterpret_cast<LPARAM>(buffer)));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessage(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    if (firstId > lastId) std::swap(firstId, lastId);
    // Ids without a control are skipped, and a checkId outside the range leaves the whole range
    // unchecked.
    for (int id = firstId; id <= lastId; ++id)
        if (HWND control = GetDlgItem(dialog, id))
            SendMessage(control, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
