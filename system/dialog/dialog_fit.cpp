// Fitting a dialog to a screen smaller than its template.
#include "dialog/dialog_fit.h"

#include <algorithm>
#include <vector>

#include "dialog/control_common.h"

namespace qsys::dialog {
namespace {

// The dialog's client size in cells, and what its frame and caption add.
struct Frame {
    int cols, rows;
    int extraCols, extraRows;
};

// The window may have been cut to the screen already: the client size is
// the template's.
Frame FrameOf(HWND dialog, int cols, int rows) {
    CellSize cell = CharCell();
    RECT window{}, client{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    return {cols, rows, (window.right - window.left - client.right + client.left) / cell.width,
            (window.bottom - window.top - client.bottom + client.top) / cell.height};
}

bool IsPushButton(HWND control) {
    if (!IsClass(control, "BUTTON")) return false;
    const UINT kind = ButtonKind(control);
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

// Controls that show a part of what they hold and scroll to the rest.
bool Narrows(HWND control) {
    return IsClass(control, "EDIT") || IsClass(control, "LISTBOX") || IsClass(control, "COMBOBOX");
}

bool Meet(int a, int aLength, int b, int bLength) { return a < b + bLength && b < a + aLength; }

class Layout {
public:
    Layout(DialogState& state, int cols, int rows) : state_(state), frame_(FrameOf(state.hwnd, cols, rows)) {
        for (HWND c : state.controls) cells_.push_back(CellsOfControl(c));
    }

    // Rows (or columns) no control covers, taken out from the bottom (the
    // right) up while there are too many.
    void dropEmpty(bool rows, int most) {
        int& size = rows ? frame_.rows : frame_.cols;
        for (int line = size - 1; line >= 0 && size > most; --line) {
            const bool empty = std::none_of(cells_.begin(), cells_.end(), [&](const ControlCells& c) {
                return rows ? Meet(c.row, c.rows, line, 1) : Meet(c.col, c.cols, line, 1);
            });
            if (!empty) continue;
            for (ControlCells& c : cells_) (rows ? c.row : c.col) -= (rows ? c.row : c.col) > line ? 1 : 0;
            --size;
        }
    }

    // Push buttons past the width (all of them with `all`) go to rows of
    // their own at the bottom, side by side within the width.
    void gatherButtons(int most, bool all) {
        int col = 1, row = frame_.rows, rowHeight = 0;
        for (size_t i = 0; i < cells_.size(); ++i) {
            ControlCells& c = cells_[i];
            if (!IsPushButton(state_.controls[i]) || (!all && c.col + c.cols <= most)) continue;
            if (col > 1 && col + c.cols > most) col = 1, row += rowHeight, rowHeight = 0;
            c.col = col, c.row = row;
            col += c.cols + 1;
            rowHeight = std::max(rowHeight, c.rows);
        }
        if (rowHeight) frame_.rows = row + rowHeight;
    }

    // The buttons past the width gather at the bottom; then the rest is
    // brought inside it: a field narrows, another control moves left into
    // free cells, or onto a row of its own below.
    void fitWidth(int most) {
        if (frame_.cols <= most) return;
        gatherButtons(most, false);
        for (size_t i = 0; i < cells_.size(); ++i) {
            ControlCells& c = cells_[i];
            if (c.col + c.cols <= most) continue;
            const bool narrows = Narrows(state_.controls[i]);
            if (narrows && c.col < most - 1) {
                c.cols = most - c.col;
            } else if (most >= c.cols && freeAt(i, most - c.cols)) {
                c.col = most - c.cols;
            } else {
                if (narrows) c.cols = std::min(c.cols, most);
                c.col = std::max(0, most - c.cols);
                c.row = frame_.rows;
                frame_.rows += c.rows;
            }
        }
        frame_.cols = most;
    }

    // Push buttons and texts taller than a row of text take one row.
    void flatten() {
        for (size_t i = 0; i < cells_.size(); ++i) {
            HWND control = state_.controls[i];
            ControlCells& c = cells_[i];
            const bool oneLineText = IsClass(control, "STATIC") && LabelWidth(WindowTextOf(control)) <= c.cols;
            if (IsPushButton(control) || oneLineText) c.rows = 1;
        }
    }

    // Still taller than the screen: every push button goes to a band at the
    // bottom, which stays shown, and the rows above it show a part of the
    // rest, the part with the focus (KeepFocusOnScreen).
    void pinButtons(int mostCols, int mostRows) {
        gatherButtons(mostCols, true);
        dropEmpty(true, 1);
        int bandTop = frame_.rows;
        for (size_t i = 0; i < cells_.size(); ++i)
            if (IsPushButton(state_.controls[i])) bandTop = std::min(bandTop, cells_[i].row);
        state_.fullRows.clear();
        for (const ControlCells& c : cells_) state_.fullRows.push_back(c.row);
        state_.bandTop = bandTop;
        state_.shownRows = std::max(1, mostRows - (frame_.rows - bandTop));
        state_.firstRow = 0;
        // A list taller than the rows shown shows fewer of its lines.
        for (size_t i = 0; i < cells_.size(); ++i)
            if (Narrows(state_.controls[i])) cells_[i].rows = std::min(cells_[i].rows, state_.shownRows);
        frame_.rows = std::min(frame_.rows, mostRows);
    }

    void apply() {
        for (size_t i = 0; i < cells_.size(); ++i) PlaceControl(state_.controls[i], cells_[i], false);
        CellSize cell = CharCell();
        RECT window{};
        GetWindowRect(state_.hwnd, &window);
        MoveWindow(state_.hwnd, window.left, window.top, (frame_.cols + frame_.extraCols) * cell.width,
                   (frame_.rows + frame_.extraRows) * cell.height, FALSE);
    }

    const Frame& frame() const { return frame_; }

private:
    // True when control i may stand from column `col` on without covering another.
    bool freeAt(size_t i, int col) const {
        const ControlCells& c = cells_[i];
        for (size_t j = 0; j < cells_.size(); ++j) {
            const ControlCells& o = cells_[j];
            if (j != i && Meet(c.row, c.rows, o.row, o.rows) && Meet(col, c.cols, o.col, o.cols)) return false;
        }
        return col >= 0;
    }

    DialogState& state_;
    Frame frame_;
    std::vector<ControlCells> cells_;
};

// Each control of a dialog shown in part where it stands now: a push button
// in the band below the rows shown, the others shown or, out of those
// rows, parked below the client area, out of sight but still in the tab
// order.
void ShowFullRows(DialogState& state, bool repaint) {
    if (state.fullRows.empty()) return;
    for (size_t i = 0; i < state.controls.size(); ++i) {
        HWND control = state.controls[i];
        ControlCells c = CellsOfControl(control);
        const int full = state.fullRows[i];
        int row = full - state.firstRow;
        if (IsPushButton(control)) row = state.shownRows + full - state.bandTop;
        else if (row < 0 || row + c.rows > state.shownRows) row = state.shownRows + 1000;
        if (row == c.row) continue;
        c.row = row;
        PlaceControl(control, c, repaint);
    }
    if (repaint) InvalidateRect(state.hwnd, nullptr, TRUE);
}

}  // namespace

ControlCells CellsOfControl(HWND control) {
    CellSize cell = CharCell();
    RECT rc{};
    GetWindowRect(control, &rc);
    POINT origin{rc.left, rc.top};
    ScreenToClient(GetParent(control), &origin);
    return {origin.x / cell.width, origin.y / cell.height, (rc.right - rc.left) / cell.width,
            (rc.bottom - rc.top) / cell.height};
}

void PlaceControl(HWND control, const ControlCells& cells, bool repaint) {
    CellSize cell = CharCell();
    MoveWindow(control, cells.col * cell.width, cells.row * cell.height, cells.cols * cell.width,
               cells.rows * cell.height, repaint);
}

void FitDialogToScreen(DialogState& state, int cols, int rows) {
    Layout layout(state, cols, rows);
    const CellExtent screen = ScreenCells();
    const int mostCols = std::max(1, screen.cols - layout.frame().extraCols);
    const int mostRows = std::max(1, screen.rows - layout.frame().extraRows);
    if (layout.frame().cols <= mostCols && layout.frame().rows <= mostRows) return;
    layout.dropEmpty(true, mostRows);
    layout.dropEmpty(false, mostCols);
    layout.fitWidth(mostCols);
    layout.dropEmpty(true, mostRows);
    if (layout.frame().rows > mostRows) {
        layout.flatten();
        layout.dropEmpty(true, mostRows);
    }
    if (layout.frame().rows > mostRows) layout.pinButtons(mostCols, mostRows);
    layout.apply();
    ShowFullRows(state, false);
}

void KeepFocusOnScreen(DialogState& state) {
    if (state.fullRows.empty()) return;
    HWND focus = GetFocus();
    for (size_t i = 0; i < state.controls.size(); ++i) {
        if (state.controls[i] != focus || IsPushButton(focus)) continue;
        const int row = state.fullRows[i], rows = CellsOfControl(focus).rows;
        const int first = state.firstRow;
        if (row < state.firstRow) state.firstRow = row;
        if (row + rows > state.firstRow + state.shownRows) state.firstRow = row + rows - state.shownRows;
        if (state.firstRow != first) ShowFullRows(state, true);
    }
}

}  // namespace qsys::dialog
