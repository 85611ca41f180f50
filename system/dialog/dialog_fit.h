// Dialogs in terminals smaller than they are (the window manager keeps a
// popup on the screen, cut to its size): their empty rows and columns go
// first, push buttons that stand out past the screen's width gather in
// rows of their own at the bottom, fields narrow, and buttons and one-line
// texts give up their second row, so that the field and the buttons stay
// on the screen.  Still too tall, it keeps its push buttons in a band at
// the bottom and shows the part of the other rows that holds the focus.
#pragma once

#include "dialog/dialog_manager.h"

namespace qsys::dialog {

// A control's place in its dialog's client area, in cells.
struct ControlCells {
    int col, row, cols, rows;
};
ControlCells CellsOfControl(HWND control);
// Moves and sizes a control to the cells given.
void PlaceControl(HWND control, const ControlCells& cells, bool repaint);

// Makes a dialog whose client area of cols x rows cells does not fit the
// screen smaller: called once its controls exist, before it is shown.
void FitDialogToScreen(DialogState& state, int cols, int rows);
// A dialog still taller than the screen shows the rows with its focused
// control above its push buttons: called when the focus may have moved.
void KeepFocusOnScreen(DialogState& state);

}  // namespace qsys::dialog
