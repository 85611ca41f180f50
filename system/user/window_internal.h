// The window manager's inside, shared by the pieces of system/user.
//
// Ownership of the files in system/user: menu*.cpp, scroll*.cpp and
// accel*.cpp belong to the menus-and-scroll-bars code; every other file here
// belongs to the window manager core.  The core keeps the window records, the
// layout of the non-client area, the message queue, painting and the
// compositor; it calls the hooks declared at the end of this file to draw
// and drive the menu bar and the scroll bars.
//
// Geometry inside the window manager is in screen cells (one cell is
// kCellWidth x kCellHeight pixels); the interface of qwin.h speaks pixels.
// Rectangles are half-open: right and bottom are one past the last cell.
#pragma once

#include <qresource.h>
#include <qwin.h>

#include <string>
#include <vector>

#include "display/display.h"

namespace qsys::user {

using display::Cell;
using display::InputEvent;
using display::Screen;

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

struct CellRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right > left ? right - left : 0; }
    int height() const { return bottom > top ? bottom - top : 0; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(int col, int row) const {
        return col >= left && col < right && row >= top && row < bottom;
    }
    bool operator==(const CellRect&) const = default;
};
CellRect Intersect(const CellRect& a, const CellRect& b);
CellRect Union(const CellRect& a, const CellRect& b);   // an empty side is ignored

// The state of one of a window's two scroll bars (SB_HORZ, SB_VERT).  The
// scroll-bar code owns min, max and pos.  `visible` is worked out by the
// layout: the window has the style bit (WS_HSCROLL / WS_VSCROLL) and the
// range is not empty (min != max).  After changing a range, call
// UpdateNonClientLayout so that the bar appears or goes and WM_SIZE is sent.
struct ScrollBarState {
    int min = 0;
    int max = 100;
    int pos = 0;
    bool visible = false;
    CellRect area;   // where the bar is drawn (screen cells); empty when hidden
    int paintedThumb = -2;   // the thumb's cell when last drawn (-1: greyed, -2: not drawn)
};

struct WindowClass {
    std::string name;   // compared without regard to case
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;   // empty: no class menu
    bool system = false;    // registered by the system (controls, dialogs)
};

struct Window {
    HWND handle = nullptr;
    const WindowClass* windowClass = nullptr;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    std::string text;
    HWND parent = nullptr;   // WS_CHILD windows only
    HWND owner = nullptr;    // popups: the window they belong to
    HMENU menu = nullptr;    // top-level windows: the menu bar (or null)
    int id = 0;              // child windows: the control id (GWL_ID)
    LONG_PTR userData = 0;
    std::vector<LONG_PTR> extra;   // the class's window extra bytes, as slots
    std::vector<HWND> children;    // bottom to top

    // Screen cells.  windowRect is the whole window; clientRect the part the
    // window paints; both are clamped to the screen and never negative.
    CellRect windowRect;
    CellRect clientRect;
    // Parts of the non-client area, worked out by the layout.
    CellRect captionArea;    // empty without WS_CAPTION
    CellRect sysMenuBox;     // inside captionArea; empty without WS_SYSMENU
    CellRect minimizeBox;    // inside captionArea; empty without WS_MINIMIZEBOX
    CellRect menuBarArea;    // MenuBarRows rows under the caption; empty without a menu
    bool framed = false;     // a one-cell box-drawing frame around the inside
    ScrollBarState hscroll;
    ScrollBarState vscroll;

    bool iconic = false;
    bool active = false;     // top-level windows: drawn with an active caption
    bool destroying = false;
    bool created = false;    // WM_CREATE has been answered: WM_SIZE may be sent

    // Painting: the part of the client area to repaint (screen cells) and
    // whether its background is to be erased first.
    CellRect updateRect;
    bool updateErase = false;
    bool nonClientDirty = true;
    // A pop-up's caption changed since the last frame: a posted WM_SETTEXT
    // for it waits for the frame, so that every caption it is given shows.
    bool captionUnshown = false;
    // The position and size asked for (pixels) of popups, kept so that a
    // terminal resize can clamp them again.
    RECT requested = {0, 0, 0, 0};

    bool visible() const { return (style & WS_VISIBLE) != 0; }
    bool enabled() const { return (style & WS_DISABLED) == 0; }
    bool isChild() const { return (style & WS_CHILD) != 0; }
    bool isPopup() const { return (style & WS_POPUP) != 0; }
};

// ---------------------------------------------------------------- records
// The window behind a handle, or null for null, stale or destroyed handles.
Window* FindWindowRecord(HWND hwnd);
// The top-level windows, bottom to top (the last one is drawn on top).
const std::vector<HWND>& TopLevelWindows();
// The top-level window a window belongs to (itself when it is top-level).
Window* TopLevelOf(Window& window);
// True when the window and all its parents are visible.
bool IsShownOnScreen(const Window& window);

// ---------------------------------------------------------------- screen
// The one screen of cells that every window is composited into.  An erase
// the GDI still holds back is done first, so that it reads and draws as if
// the erase had been done at once.
Screen& SharedScreen();
// The same screen as it is, an erase still held back: only for the GDI's
// drawing, which settles that erase where it draws.
Screen& GdiDrawingScreen();
display::Driver* CurrentDriver();
// What the display can show of colours; drawing code with fewer than sixteen
// keeps its parts apart by attributes instead.
display::ColorDepth DisplayColorDepth();
inline bool FewColors() { return DisplayColorDepth() <= display::ColorDepth::Eight; }
// Without colours or dim, greyed text cannot be fainter than enabled text:
// enabled text (of what can be greyed) is bold instead.
bool EnabledTextBold();
// The window that owns a screen cell (the topmost visible window there,
// children above their parents), or null for the desktop.
HWND WindowAtCell(int col, int row);
// A run of cells of one row with one owner: from `left` to the next run.
struct OwnerRun {
    int left = 0;
    HWND owner = nullptr;
};
// The owner of a cell on the screen and the column where its run of that
// owner ends, so that drawing checks or fills a span at once.
struct OwnerSpan {
    HWND owner = nullptr;
    int right = 0;
};
OwnerSpan OwnerSpanAt(int col, int row);
// True when the cell is on the screen and `window` owns it.
bool CellOwnedBy(const Window& window, int col, int row);
// Writes one cell of `window`'s own area (non-client parts included); cells
// that another window covers are left alone.  Hooks draw through this.
void PutWindowCell(const Window& window, int col, int row, const Cell& cell);
// Draws a UTF-8 text from (col, row) with PutWindowCell, stopping at `right`;
// control characters are shown as U+FFFD.  Returns the column after it.
int PutWindowText(const Window& window, int col, int row, int right, const std::string& utf8,
                  uint32_t fg, uint32_t bg, uint8_t attr = display::AttrNone);

// ---------------------------------------------------------------- layout
// Works out the non-client parts and the client rectangle of a window from
// its window rectangle, style, menu and scroll ranges, for it and its
// children.  Sends WM_SIZE (and repaints) when the client size changed.
void UpdateNonClientLayout(Window& window);
// Asks for the non-client area (caption, frame, menu bar, scroll bars) to be
// drawn again before the screen is next shown.
void InvalidateNonClient(Window& window);
// Invalidates, with erasing, every client area and non-client area that
// shows in a rectangle of the screen (for example after a pop-up menu that
// was drawn over it has gone).
void InvalidateScreenCells(const CellRect& cells);
// What a screen cell of the window is: HTCLIENT, HTCAPTION, HTSYSMENU,
// HTREDUCE, HTMENU, HTVSCROLL, HTHSCROLL, HTBORDER or HTNOWHERE.
int HitTestCell(const Window& window, int col, int row);

// ---------------------------------------------------------------- loops
// For nested loops that work on raw input (menu tracking, scroll-bar
// dragging): dispatches pending paints, draws the screen (with the overlay),
// shows it and waits up to timeoutMs (-1: without limit) for an input event.
// Posted messages and timers stay queued for the main loop.  Returns false on
// timeout, and early when a frame held back may go (the next call shows it).
// A terminal resize or focus change arriving here is handled by the window
// manager and also returned.
bool NextRawInput(InputEvent& event, int timeoutMs);
// How many modal windows have begun to take input.  A nested loop that sees
// it change knows that a modal window (raised by what it asked a window to
// do) took the input it was waiting for; NextRawInput then returns false at
// once instead of waiting.
uint32_t ModalLoopCount();
// Something drawn over all windows while a nested loop runs (an open pop-up
// menu); null for none.  Called after the windows are drawn, before each
// showing of the screen.  When it goes away, InvalidateScreenCells the area.
void SetOverlayPainter(void (*painter)(Screen&));
// Milliseconds on the driver's clock.
uint64_t NowMs();
uint64_t NowUs();

// Activates a top-level window (WM_NCACTIVATE, WM_ACTIVATE, focus).
void ActivateWindow(HWND hwnd);

// ---------------------------------------------------------------- hooks
// Implemented by the menus-and-scroll-bars code (menu*.cpp, scroll*.cpp).
//
// Rows the window's menu bar takes for the window's current width (0 when
// window.menu is null).  Called by the layout.
int MenuBarRows(const Window& window);
// Draws the menu bar into window.menuBarArea through PutWindowCell.
void PaintMenuBar(Window& window);
// A mouse event on the menu bar (hitTest HTMENU) or on the system-menu box
// (HTSYSMENU, single press only: a double click there is SC_CLOSE and is
// handled by the core).  Coordinates are screen cells.  True when handled.
bool MenuMouseEvent(Window& window, const InputEvent& event, int hitTest);
// WM_SYSCOMMAND SC_KEYMENU (lParam: the mnemonic character, ' ' for the
// system menu, 0 for F10) and SC_MOUSEMENU, sent to the top-level window.
// Runs the menu loop; the command chosen is sent as WM_COMMAND (menu bar) or
// WM_SYSCOMMAND (system menu).
void MenuSysCommand(Window& window, WPARAM command, LPARAM lParam);
// Frees the window's menu when the window is destroyed.
void ReleaseWindowMenu(Window& window);
// Whether the layout shows a window's scroll bar (SB_HORZ or SB_VERT): the
// style bit (WS_HSCROLL / WS_VSCROLL) and a range that is not empty.  A
// "LISTBOX" with LBS_DISABLENOSCROLL (0x1000) keeps its vertical bar,
// greyed, even with an empty range.  The layout sets bar.visible from this.
bool ScrollBarWanted(const Window& window, int bar);
// Draws both scroll bars of a window where they are visible (bar.area).
void PaintScrollBars(Window& window);
// A mouse event on a scroll bar (hitTest HTVSCROLL or HTHSCROLL); sends
// WM_VSCROLL / WM_HSCROLL to the window.  True when handled.
bool ScrollBarMouseEvent(Window& window, const InputEvent& event, int hitTest);

// ---------------------------------------------------------------- moving
// Pop-ups with a caption move (the main window fills the screen).
bool IsMovable(const Window& window);
// Follows the pointer from a press on the caption at a screen cell until
// the button is let go.
void DragByCaption(Window& window, int col, int row);
// The system menu's Move: arrow keys move, Enter keeps, Esc puts back.
void MoveByKeyboard(Window& window);

}  // namespace qsys::user
