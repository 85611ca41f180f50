// Painting: the status row, then one row per 16 bytes of the page.
#include "view/paint_view.h"

#include "document/status_text.h"
#include "document/window_buffer.h"
#include "search/page_matches.h"
#include "select/selection.h"
#include "view/line_layout.h"
#include "view/scrolling.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kStatusLabelColumns = 7;   // "Offset:"
constexpr char kHexDigits[] = "0123456789abcdef";

// The device context of the paint in progress; DrawLine and DrawLineSpan
// draw into it.
HDC paintDc = nullptr;
// Whether the caret belongs to the window being painted.
bool caretIsOurs = false;

// The first offset of the page the latest paint showed (-1: none yet):
// while the save question is up the screen keeps showing that page.
FileOffset shownPageTop = -1;

// The offset the page starts at: a running search shows the window being
// scanned.
FileOffset PageTop() { return editor.searchRunning ? editor.windowBase : editor.topLine * 16; }

// The largest offset an addition may reach: offsets near the end of the
// largest file must not wrap round.
FileOffset OffsetPlus(FileOffset offset, int bytes) {
    FileOffset sum;
    return __builtin_add_overflow(offset, bytes, &sum) ? INT64_MAX : sum;
}

// Columns from `column` on at screen x, with a negative hScroll drawing
// the text further right instead of reading before it.
void DrawColumns(int16_t row, const char* text, int column, int count) {
    int x = (column - editor.hScroll) * editor.charWidth;
    if (column < 0) {
        count += column;
        x -= column * editor.charWidth;
        column = 0;
    }
    if (count <= 0) return;
    TextOut(paintDc, x, row * editor.charHeight, text + column, count);
}

// Fills lineText with the line of 16 bytes at offset `line`; j is the first
// byte's index in the window buffer.
void FormatLine(FileOffset line, int64_t j) {
    char* text = editor.lineText;
    std::memset(text, ' ', static_cast<size_t>(LineColumns()));
    uint64_t value = static_cast<uint64_t>(line);
    for (int d = editor.offsetDigits - 1; d >= 0; --d, value >>= 4) text[d] = kHexDigits[value & 15];
    const int hexColumn = HexColumn(), textColumn = TextColumn();
    // The bytes of the line that are in the file and in the window.
    int64_t shown = std::min<int64_t>(16, editor.fileSize - line);
    if (j < 0 || j >= kWindowSize) shown = 0;
    shown = std::min<int64_t>(shown, kWindowSize - j);
    // Read through a local pointer: every store into the line could
    // otherwise be the buffer pointer itself, to be loaded again.
    const uint8_t* bytes = shown > 0 ? editor.windowBuffer + j : nullptr;
    for (int i = 0; i < shown; ++i) {
        const uint8_t b = bytes[i];
        text[hexColumn + 3 * i] = kHexDigits[b >> 4];
        text[hexColumn + 3 * i + 1] = kHexDigits[b & 15];
        text[textColumn + i] = IsShownByte(b) ? static_cast<char>(b) : ' ';
    }
}

// Bytes first to last of the line in lineText, in both columns, in the
// colours set.
void DrawByteSpan(int16_t row, int first, int last) {
    DrawLineSpan(row, editor.lineText, static_cast<int16_t>(HexColumn() + 3 * first),
                 static_cast<int16_t>(3 * (last - first) + 2));
    DrawLineSpan(row, editor.lineText, static_cast<int16_t>(TextColumn() + first),
                 static_cast<int16_t>(last - first + 1));
}

void HighlightSpan(int16_t row, FileOffset lineStart, FileOffset lineEnd) {
    int16_t first, last;
    if (!MarkSpanOnLine(lineStart, lineEnd, &first, &last)) return;
    SetTextColor(paintDc, editor.highlightTextColor);
    SetBkColor(paintDc, editor.highlightBackColor);
    DrawByteSpan(row, first, last);
}

// The selected bytes of the line, in the highlight's colours.
void HighlightSelection(int16_t row, FileOffset lineStart, FileOffset lineLast) {
    FileOffset first, last;
    if (!SelectionBounds(&first, &last)) return;
    if (last < lineStart || first > lineLast) return;
    SetTextColor(paintDc, editor.highlightTextColor);
    SetBkColor(paintDc, editor.highlightBackColor);
    DrawByteSpan(row, static_cast<int>(std::max(first, lineStart) - lineStart),
                 static_cast<int>(std::min(last, lineLast) - lineStart));
}

// The other matches of the last search on the page: for each byte of the
// window, whether it lies in one (set for the page's bytes each paint).
uint8_t matchMarks[kWindowSize];

// The line's bytes in other matches, in runs: on a ground of their own, or
// underlined where the terminal has too few colours for one.  j is the
// line's first byte in the window, shown how many of its bytes are drawn.
void MarkMatches(int16_t row, int64_t j, int shown) {
    if (j < 0 || j + shown > kWindowSize) return;
    const int colours = GetDeviceCaps(paintDc, NUMCOLORS);
    const bool byGround = colours < 0 || colours >= 8;
    SetTextColor(paintDc, byGround ? editor.matchTextColor : editor.textColor);
    SetBkColor(paintDc, byGround ? editor.matchBackColor : editor.backColor);
    if (!byGround) SelectObject(paintDc, editor.matchFont);
    for (int i = 0; i < shown; ++i) {
        if (!matchMarks[j + i]) continue;
        int last = i;
        while (last + 1 < shown && matchMarks[j + last + 1]) ++last;
        DrawByteSpan(row, i, last);
        i = last;
    }
    if (!byGround) SelectObject(paintDc, editor.fixedFont);
}

void PlaceCaret(int16_t row, FileOffset lineStart, FileOffset lineEnd) {
    int16_t col;
    if (!caretIsOurs || editor.cursor < 0 || !CursorOnLine(lineStart, lineEnd, &col)) return;
    const int y = row * editor.charHeight + editor.charHeight - 1;
    if (editor.editMode == 1)
        SetCaretPos((HexColumn() + 3 * col + editor.nibble - editor.hScroll) * editor.charWidth, y);
    else if (editor.editMode == 2)
        SetCaretPos((TextColumn() + col - editor.hScroll) * editor.charWidth, y);
}

// The status row as drawn: its fields move right with the offset column,
// blanks taking the columns added after the label.
void DrawStatusRow() {
    char shown[kStatusColumns + kWidestOffsetDigits - kNarrowOffsetDigits];
    const int widening = OffsetWidening();
    std::memcpy(shown, editor.statusRow, kStatusLabelColumns);
    std::memset(shown + kStatusLabelColumns, ' ', static_cast<size_t>(widening));
    std::memcpy(shown + kStatusLabelColumns + widening, editor.statusRow + kStatusLabelColumns,
                kStatusColumns - kStatusLabelColumns);
    if (editor.hScroll < StatusColumns()) DrawColumns(0, shown, editor.hScroll, StatusColumns() - editor.hScroll);
}

void DrawPage() {
    SelectObject(paintDc, editor.fixedFont);
    if (editor.charWidth == 0) {
        DWORD extent = GetTextExtent(paintDc, "0", 1);
        editor.charWidth = LOWORD(extent);
        editor.charHeight = HIWORD(extent);
    }
    SetStatusPosition();
    DrawStatusRow();

    // While the save question is up the window must not move: the page
    // shown before is drawn again, edits included, as far as the window
    // holds it.
    const FileOffset top = editor.committing && shownPageTop >= 0 ? shownPageTop : PageTop();
    editor.screenTop = top;
    editor.pageLines = ComputePageLines();
    if (!editor.committing) {
        if (!WindowCoversPage(top, editor.pageLines)) LoadWindowAt(top);
        editor.previousPercent = editor.percent;
        ComputePercent(top);
        shownPageTop = top;
    }
    editor.screenTop = top;

    // Without a cursor the caret waits left of the page, off the screen,
    // not where the last cursor was.
    if (caretIsOurs && editor.cursor < 0) SetCaretPos(-2 * editor.charWidth, 0);
    SetBkMode(paintDc, OPAQUE);
    // After a search every match on the page is marked, not only the one found.
    const FileOffset pageLast = std::min(OffsetPlus(top, 16 * editor.pageLines), editor.fileSize) - 1;
    const bool marks = editor.pageMarks && !editor.searchRunning && MarkPageMatches(top, pageLast, matchMarks);
    int64_t j = editor.screenTop - editor.windowBase;
    for (int16_t k = 0; k < editor.pageLines && editor.screenTop < editor.fileSize; ++k, j += 16) {
        const FileOffset lineStart = editor.screenTop;
        const FileOffset lineEnd = OffsetPlus(lineStart, 16);
        const FileOffset lineLast = (lineEnd < editor.fileSize ? lineEnd : editor.fileSize) - 1;
        if (editor.committing && !WindowCovers(lineStart, lineLast)) break;
        FormatLine(lineStart, j);
        editor.screenTop = lineEnd;
        const int16_t row = static_cast<int16_t>(k + 1);
        SetTextColor(paintDc, editor.textColor);
        SetBkColor(paintDc, editor.backColor);
        DrawLine(row, editor.lineText);
        if (marks) MarkMatches(row, j, static_cast<int>(lineLast - lineStart + 1));
        HighlightSelection(row, lineStart, lineLast);
        HighlightSpan(row, lineStart, lineEnd);
        PlaceCaret(row, lineStart, lineEnd);
    }
}

}  // namespace

void PaintView(HWND window) {
    // A page outside the window moves it, which may ask the save question:
    // asked before the paint begins, while the screen still shows the page
    // the question is about.
    const bool movedByKey = TakeViewMovedByKey();
    if (!editor.committing && editor.charHeight != 0 && !WindowCoversPage(PageTop(), ComputePageLines())) {
        const BOOL wasTyping = SetModalInterruptsTyping(movedByKey);
        LoadWindowAt(PageTop());
        SetModalInterruptsTyping(wasTyping);
    }
    PAINTSTRUCT ps;
    // The window has a caret only while it has the focus; otherwise the one
    // caret is another's (a dialog's field), and stays where that put it.
    caretIsOurs = GetFocus() == window;
    paintDc = BeginPaint(window, &ps);
    DrawPage();
    EndPaint(window, &ps);
    paintDc = nullptr;
    if (editor.percent != editor.previousPercent) UpdateTitle();
}

void DrawLine(int16_t row, const char* text) {
    DrawColumns(row, text, editor.hScroll, LineColumns() - editor.hScroll);
}

void DrawLineSpan(int16_t row, const char* text, int16_t column, int16_t count) {
    DrawColumns(row, text, column, count);
}

bool IsShownByte(uint8_t value) { return value >= 32 && value <= 127; }

bool MarkSpanOnLine(FileOffset lineStart, FileOffset lineEnd, int16_t* first, int16_t* last) {
    const FileOffset markEnd = OffsetPlus(editor.markStart, editor.markLength);
    if (!(editor.markStart <= lineEnd && markEnd > lineStart)) return false;
    const FileOffset from = editor.markStart - lineStart;
    const FileOffset to = markEnd - 1 - lineStart;
    *first = static_cast<int16_t>(from < 0 ? 0 : from);
    *last = static_cast<int16_t>(to > 15 ? 15 : to);
    return true;
}

bool CursorOnLine(FileOffset lineStart, FileOffset lineEnd, int16_t* column) {
    if (!(lineStart <= editor.cursor && editor.cursor <= lineEnd)) return false;
    const FileOffset c = editor.cursor - lineStart;
    *column = static_cast<int16_t>(c < 0 ? 0 : c);
    return true;
}
