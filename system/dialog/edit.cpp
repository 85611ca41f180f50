// The EDIT class: a one-row text field with caret, selection, automatic
// horizontal scrolling and a text limit.  Text is UTF-8; typed bytes are
// gathered into code points and the caret never stands inside one.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "dialog/control_common.h"
#include "dialog/control_look.h"
#include "dialog/utf8_text.h"

namespace qsys::dialog {
namespace {

// Runs a text field by keeping its text, caret and selection in an EditState hung on the window
// and turning window messages into changes of that state. EditProc receives the messages; typed
// changes pass through ReplaceSelection and then UserChanged, while caret moves pass through
// MoveCaret. Both routes end in Refresh, which settles the scroll position before asking for a
// repaint. Positions in the text are byte offsets, but scrolling and drawing count columns, so
// ColumnOfOffset and OffsetOfColumn convert between the two.
constexpr size_t kDefaultLimit = 30000;

struct EditState {
    std::string text;
    size_t caret = 0;    // byte offset, at a code point boundary
    size_t anchor = 0;   // the other end of the selection
    int scroll = 0;      // first column shown
    // Counted in bytes, not characters, and checked only when ReplaceSelection inserts; SetText
    // may store a longer text.
    size_t limit = kDefaultLimit;
    // Bytes of a code point still incomplete between two WM_CHAR messages. Backspace, Delete,
    // control bytes and SetText reset it, so that a stray half is not joined to later input.
    Utf8Assembler typed;
};

size_t SelStart(const EditState& s) { return std::min(s.caret, s.anchor); }
size_t SelEnd(const EditState& s) { return std::max(s.caret, s.anchor); }
bool IsMultiLine(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }

// Brings the scroll position back in range, then moves the system caret. ClientCells gives at
// least one column, so the caret always finds a cell.
void PlaceCaret(HWND hwnd, EditState& s) {
    CellExtent size = ClientCells(hwnd);
    int col = ColumnOfOffset(s.text, s.caret);
    // No more blank on the right than the caret's own cell after the end.
    int endCol = ColumnOfOffset(s.text, s.text.size());
    // With 10 columns and a text of 12, scroll is at most 12 - 10 + 1 = 3, which puts a caret at
    // the end in column 9, the last cell.
    s.scroll = std::min(s.scroll, std::max(0, endCol - size.cols + 1));
    if (col < s.scroll) s.scroll = col;
    if (col >= s.scroll + size.cols) s.scroll = col - size.cols + 1;
    // The system caret is shared between windows, so a field without the focus must leave it
    // alone.
    if (GetFocus() == hwnd) SetCaretPos((col - s.scroll) * CharCell().width, 0);
}

void Refresh(HWND hwnd, EditState& s) {
    PlaceCaret(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Keeps the window manager's copy of the text, which GetWindowText reads.
void SyncWindowText(HWND hwnd, const EditState& s) {
    // Goes straight to DefWindowProc, because a WM_SETTEXT sent to the window would come back to
    // SetText, which calls this function.
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
}

// The parent is told last, so that a handler reading the text on EN_CHANGE finds the new one.
void UserChanged(HWND hwnd, EditState& s) {
    SyncWindowText(hwnd, s);
    Refresh(hwnd, s);
    NotifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection with `insert`; refused when it would pass the limit.
bool ReplaceSelection(EditState& s, std::string_view insert) {
    size_t start = SelStart(s), end = SelEnd(s);
    // The selected bytes are given back first: with a limit of 10 and a full field, 3 selected
    // bytes can be replaced by 3 others (10 - 3 + 3 = 10). Deleting is never refused, even when
    // the text is over the limit.
    if (!insert.empty() && s.text.size() - (end - start) + insert.size() > s.limit) return false;
    // Nothing to remove and nothing to insert: false keeps the callers from sending EN_CHANGE.
    if (start == end && insert.empty()) return false;
    s.text.replace(start, end - start, insert);
    s.caret = s.anchor = start + insert.size();
    return true;
}

void TypeByte(HWND hwnd, EditState& s, unsigned char byte) {
    if (byte == '\b') {
        s.typed.reset();
        // With no selection, the code point before the caret is selected, so that one path deletes
        // both cases.
        if (s.caret == s.anchor) s.anchor = PrevCodePoint(s.text, s.caret);
        if (ReplaceSelection(s, {})) UserChanged(hwnd, s);
        return;
    }
    if (byte < 0x20 || byte == 0x7F) {
        s.typed.reset();
        return;
    }
    std::string ch;
    // Returns here until the bytes fed so far complete a code point, so the text never holds half
    // of one.
    if (!s.typed.feed(byte, ch)) return;
    // Only single-byte characters are upper-cased; toupper on one byte of a longer sequence would
    // damage it.
    if ((StyleOf(hwnd) & ES_UPPERCASE) && ch.size() == 1)
        ch[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(ch[0])));
    if (ReplaceSelection(s, ch)) UserChanged(hwnd, s);
}

void MoveCaret(HWND hwnd, EditState& s, size_t to, bool extend) {
    s.caret = to;
    if (!extend) s.anchor = to;
    Refresh(hwnd, s);
}

void KeyDown(HWND hwnd, EditState& s, WPARAM vk) {
    bool shift = ShiftDown();
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an arrow key first collapses the selection to its edge on that side and
        // does not step further.
        if (!shift && s.caret != s.anchor) MoveCaret(hwnd, s, SelStart(s), false);
        else MoveCaret(hwnd, s, PrevCodePoint(s.text, s.caret), shift);
        break;
    case VK_RIGHT:
        if (!shift && s.caret != s.anchor) MoveCaret(hwnd, s, SelEnd(s), false);
        else MoveCaret(hwnd, s, NextCodePoint(s.text, s.caret), shift);
        break;
    case VK_HOME:
        MoveCaret(hwnd, s, 0, shift);
        break;
    case VK_END:
        MoveCaret(hwnd, s, s.text.size(), shift);
        break;
    case VK_DELETE:
        s.typed.reset();
        if (s.caret == s.anchor) s.anchor = NextCodePoint(s.text, s.caret);
        if (ReplaceSelection(s, {})) UserChanged(hwnd, s);
        break;
    }
}

size_t OffsetAtPoint(HWND hwnd, const EditState& s, LPARAM lParam) {
    int x = static_cast<short>(LOWORD(lParam));
    int cellWidth = CharCell().width;
    // Rounds down left of the field as well: with 8-pixel cells x = -1 gives column -1, where
    // plain division would give 0. Dragging out to the left thus reaches the column before the
    // first one shown, and PlaceCaret scrolls to it.
    int col = (x >= 0 ? x / cellWidth : -((-x + cellWidth - 1) / cellWidth)) + s.scroll;
    return OffsetOfColumn(s.text, std::max(0, col));
}

void Paint(HWND hwnd, const EditState& s) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) {
        CellExtent size = ClientCells(hwnd);
        FieldLook look = FieldLookNow();
        COLORREF back = look.back;
        const auto [fore, attr] = TextLookOf(hwnd, look.fore);
        FillFieldCells(hdc, 0, 0, size.cols, size.rows, look.fore, back);
        size_t first = OffsetOfColumn(s.text, s.scroll);
        size_t last = OffsetOfColumn(s.text, s.scroll + size.cols);
        size_t selStart = SelStart(s), selEnd = SelEnd(s);
        // Without the focus the selection is kept but not shown: both inner cuts clamp to first,
        // and the whole text falls into the third run. With the focus, a selection of 0 to 5 in a
        // view of 2 to 12 gives the cuts 2, 2, 5, 12, and the empty first run is skipped.
        if (GetFocus() != hwnd) selStart = selEnd = 0;
        // Three runs: before, inside and after the selection.
        size_t cuts[4] = {first, std::clamp(selStart, first, last), std::clamp(selEnd, first, last), last};
        for (int run = 0; run < 3; ++run) {
            if (cuts[run + 1] <= cuts[run]) continue;
            bool selected = run == 1;
            std::string_view piece(s.text.data() + cuts[run], cuts[run + 1] - cuts[run]);
            TextCells(hdc, ColumnOfOffset(s.text, cuts[run]) - s.scroll, 0, piece, selected ? look.selFore : fore,
                      selected ? look.selBack : back, attr);
        }
    }
    EndPaint(hwnd, &ps);
}

void SetText(HWND hwnd, EditState& s, LPCSTR text) {
    s.text = text ? text : "";
    // Text put into the field being typed in is selected, so that typing
    // replaces it; elsewhere the caret goes to the start.
    s.anchor = 0;
    s.caret = GetFocus() == hwnd ? s.text.size() : 0;
    s.scroll = 0;
    s.typed.reset();
    SyncWindowText(hwnd, s);
    Refresh(hwnd, s);
    // A multi-line field sends no EN_CHANGE when its text is set by message, only when the user
    // edits it.
    if (!IsMultiLine(hwnd)) NotifyParent(hwnd, EN_CHANGE);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState* s = StateOf<EditState>(hwnd);
    if (message == WM_CREATE) {
        s = new EditState;
        AttachState(hwnd, s);
        s->text = WindowTextOf(hwnd);
        return 0;
    }
    // Messages that arrive before WM_CREATE or after WM_NCDESTROY find no state and get the
    // default handling.
    if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        DetachState<EditState>(hwnd);
        break;
    case WM_PAINT:
        Paint(hwnd, *s);
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so erasing first would only flicker.
        return 1;
    case WM_GETDLGCODE:
        // Asks the dialog keyboard to leave characters and arrow keys to the field, and says that
        // it understands EM_SETSEL.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT:
        SetText(hwnd, *s, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        // wParam counts the terminator: a buffer of 5 receives 4 bytes of "abcdef" and a null, and
        // 4 is returned.
        size_t n = std::min(static_cast<size_t>(wParam) - 1, s->text.size());
        std::memcpy(buffer, s->text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s->text.size());
    case EM_LIMITTEXT:
        // Zero lifts the limit to the largest value used here. Text already longer than a new
        // limit is not cut.
        s->limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
        return 0;
    case EM_GETSEL:
        return MAKELONG(SelStart(*s), SelEnd(*s));
    case EM_SETSEL: {
        // A negative position means the end of the text, so 0 and -1 select everything. A position
        // inside a code point moves back to its start: offset 1 in a two-byte character becomes 0.
        auto clampTo = [&](intptr_t v) {
            size_t pos = v < 0 ? s->text.size() : std::min(static_cast<size_t>(v), s->text.size());
            while (pos > 0 && pos < s->text.size() && IsUtf8Continuation(static_cast<unsigned char>(s->text[pos])))
                --pos;
            return pos;
        };
        intptr_t start = static_cast<intptr_t>(wParam);
        if (start < 0) {
            // A negative start drops the selection and leaves the caret where it is.
            s->anchor = s->caret;
        } else {
            s->anchor = clampTo(start);
            s->caret = clampTo(lParam);
        }
        Refresh(hwnd, *s);
        return 0;
    }
    case WM_CHAR:
        if (IsWindowEnabled(hwnd)) TypeByte(hwnd, *s, static_cast<unsigned char>(wParam));
        return 0;
    case WM_KEYDOWN:
        if (IsWindowEnabled(hwnd)) KeyDown(hwnd, *s, wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // SetFocus runs other handlers before it returns, and one of them may destroy this window,
        // so the state is fetched again before use.
        s = StateOf<EditState>(hwnd);
        if (!s) return 0;
        MoveCaret(hwnd, *s, OffsetAtPoint(hwnd, *s, lParam), (wParam & MK_SHIFT) != 0);
        // Capture keeps mouse moves coming while the pointer is outside the field; the anchor
        // stays put and the selection follows.
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd) MoveCaret(hwnd, *s, OffsetAtPoint(hwnd, *s, lParam), true);
        return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_SETFOCUS:
        // The caret must exist before PlaceCaret can position it, and it stays hidden until
        // ShowCaret.
        CreateCaret(hwnd, nullptr, 1, CharCell().height);
        PlaceCaret(hwnd, *s);
        ShowCaret(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        DestroyCaret();
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SIZE:
        // A new width changes how far the text may scroll and whether the caret is still in view.
        Refresh(hwnd, *s);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterEditClass(HINSTANCE instance) {
    // Other dialog code compares class names with "EDIT", for instance to decide which controls
    // may narrow, so the name must match there.
    RegisterSystemClass(instance, "EDIT", EditProc, 0, COLOR_BTNFACE);
}

}  // namespace qsys::dialog
