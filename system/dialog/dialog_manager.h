// The dialog manager's own records: a live dialog, its controls in template
// order (which is the tab order), and the modal loop shared by DialogBox and
// MessageBox.
#pragma once

#include <qresource.h>
#include <qwin.h>

#include <memory>
#include <vector>

namespace qsys::dialog {

struct DialogState {
    HWND hwnd = nullptr;
    HWND owner = nullptr;
    DLGPROC proc = nullptr;
    std::vector<HWND> controls;   // template order
    int result = 0;
    bool ended = false;
    int defaultId = 0;            // 0: none
    HWND savedFocus = nullptr;    // focus to give back on reactivation
    // A dialog taller than the screen (dialog_fit): each control's row in
    // the whole dialog (empty when it fits), where its band of push buttons
    // begins, how many rows above the band are shown, and the first of them.
    std::vector<int> fullRows;
    int bandTop = 0;
    int shownRows = 0;
    int firstRow = 0;
};

// Creates the dialog window and its controls from a template, hidden, and
// sends WM_INITDIALOG.  Positions are relative to the owner's client area,
// or the dialog is centred on the screen.  Null when creation failed.
DialogState* CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& tmpl, HWND owner,
                                      DLGPROC proc, LPARAM initParam, bool centred);
// Shows the dialog, runs its modal loop until EndDialog and takes it down.
int RunModalDialog(DialogState* state);

// The records of the live dialogs.
void AddDialog(std::unique_ptr<DialogState> state);
void RemoveDialog(DialogState* state);
DialogState* FindDialog(HWND dialog);
// The controls of a window in dialog order (template order for our dialogs,
// child order otherwise).
std::vector<HWND> ControlsOf(HWND dialog);
// The controls of the group that holds `control` (WS_GROUP starts a group).
std::vector<HWND> GroupOf(HWND control);
// Visible by its own style (the dialog itself may still be hidden).
bool IsShownInDialog(HWND control);
bool TakesFocus(HWND control);
// Selects the whole text of a control that takes a selection (an edit field).
void SelectAllText(HWND control);
// Gives the focus to a control the way the dialog keyboard does: an edit
// field that receives it this way has its whole text selected.
void FocusControl(HWND control);
// The window whose tree holds hwnd, or hwnd itself when it is top-level.
HWND TopLevelOf(HWND hwnd);
bool IsInside(HWND ancestor, HWND hwnd);
// Invalidate every push button of a dialog (the default-button mark moves
// with the focus).
void RefreshPushButtons(HWND dialog);
// The push button that Enter would press now, or null.
HWND EffectiveDefaultButton(HWND dialog);

}  // namespace qsys::dialog
