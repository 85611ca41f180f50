// The modal loop of dialogs and message boxes: the owner is disabled, other
// windows go on painting, window-less timers are taken from the main loop
// and given to no one, keys and clicks typed before the dialog reached the
// terminal are dropped, and a WM_QUIT ends the loop and is posted again.
#include "dialog/control_common.h"
#include "dialog/dialog_fit.h"
#include "dialog/dialog_manager.h"
#include "user/typeahead.h"

namespace qsys::dialog {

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
        KeepFocusOnScreen(*state);
        RefreshPushButtons(dialog);
    }
    qsys::user::TypeAheadGate typedAhead;
    if (!state->ended && IsWindow(dialog)) typedAhead.open();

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
        if (typedAhead.drops(msg)) continue;
        const HWND focus = GetFocus();
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (GetFocus() != focus && !state->ended && IsWindow(dialog)) KeepFocusOnScreen(*state);
    }

    int result = quit ? -1 : state->result;
    if (owner && reenableOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (previousFocus && IsWindow(previousFocus)) SetFocus(previousFocus);
    RemoveDialog(state);
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return result;
}

}  // namespace qsys::dialog
