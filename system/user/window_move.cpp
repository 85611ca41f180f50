// Moving a pop-up window: dragged by its caption, the window follows the
// pointer by whole cells while the button is held; chosen as Move from the
// system menu, the arrow keys move it a cell at a time, Enter keeps the
// place and Esc puts it back.  A window always stays on the screen.
#include <algorithm>

#include "window_manager.h"

namespace qsys::user {
namespace {

// Puts the window's top-left corner at a screen cell, kept on the screen.
void PlaceAt(Window& window, int col, int row) {
    const Screen& screen = SharedScreen();
    const int width = window.windowRect.width(), height = window.windowRect.height();
    col = std::clamp(col, 0, std::max(0, screen.width() - width));
    row = std::clamp(row, 0, std::max(0, screen.height() - height));
    if (col == window.windowRect.left && row == window.windowRect.top) return;
    const RECT& q = window.requested;
    MoveWindow(window.handle, col * kCellWidth, row * kCellHeight, q.right - q.left, q.bottom - q.top, TRUE);
}

bool EndsMove(const InputEvent& event) {
    using T = InputEvent::Type;
    return event.type == T::Resize || event.type == T::FocusOut;
}

}  // namespace

bool IsMovable(const Window& window) {
    return (window.isPopup() || window.owner) && !window.isChild() && !window.iconic &&
           (window.style & WS_CAPTION) == WS_CAPTION;
}

void DragByCaption(Window& window, int col, int row) {
    const HWND hwnd = window.handle;
    const int grabCol = col - window.windowRect.left, grabRow = row - window.windowRect.top;
    const uint32_t modalLoops = ModalLoopCount();
    while (ModalLoopCount() == modalLoops && GetKeyState(VK_LBUTTON) < 0) {
        InputEvent event;
        if (!NextRawInput(event, -1)) continue;
        Window* w = FindWindowRecord(hwnd);
        if (!w || EndsMove(event)) return;
        if (event.type == InputEvent::Type::MouseMove || event.type == InputEvent::Type::MouseUp)
            PlaceAt(*w, event.x - grabCol, event.y - grabRow);
    }
}

void MoveByKeyboard(Window& window) {
    const HWND hwnd = window.handle;
    const int startCol = window.windowRect.left, startRow = window.windowRect.top;
    const uint32_t modalLoops = ModalLoopCount();
    while (ModalLoopCount() == modalLoops) {
        InputEvent event;
        if (!NextRawInput(event, -1)) continue;
        Window* w = FindWindowRecord(hwnd);
        if (!w || EndsMove(event) || event.type == InputEvent::Type::MouseDown) return;
        if (event.type != InputEvent::Type::Key) continue;
        const int col = w->windowRect.left, row = w->windowRect.top;
        switch (event.vk) {
        case VK_LEFT: PlaceAt(*w, col - 1, row); break;
        case VK_RIGHT: PlaceAt(*w, col + 1, row); break;
        case VK_UP: PlaceAt(*w, col, row - 1); break;
        case VK_DOWN: PlaceAt(*w, col, row + 1); break;
        case VK_RETURN: return;
        case VK_ESCAPE: PlaceAt(*w, startCol, startRow); return;
        default:
            if (event.ch == '\r') return;
            if (event.ch == 27) {
                PlaceAt(*w, startCol, startRow);
                return;
            }
            break;
        }
    }
}

}  // namespace qsys::user
