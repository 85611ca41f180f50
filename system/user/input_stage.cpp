// Turning the driver's input events into messages: keys to the focus
// window, mouse events to the capture window or the window under the cell,
// terminal resizes and focus changes handled on the spot.
#include <algorithm>
#include <cstring>
#include <string>

#include "display/utf8.h"
#include "gdi/pending_erase.h"
#include "window_manager.h"

namespace qsys::user {
namespace {

// In milliseconds; a second press exactly this long after the first still counts.
constexpr uint64_t kDoubleClickMs = 500;

using display::ModAlt;
using display::ModCtrl;
using display::ModShift;

// A code given by the driver wins over the character. Letters become upper case, since key codes
// do not tell the cases apart.
uint16_t KeyCode(const InputEvent& e) {
    if (e.vk) return e.vk;
    char32_t c = e.ch;
    if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<uint16_t>(c);
    // Terminals send Ctrl+letter as 1 to 26, so 3 becomes 'A' + 3 - 1 = 'C'. Backspace, Tab and
    // Enter share that range and are kept out, to be matched below.
    if (c >= 1 && c <= 26 && c != 8 && c != 9 && c != 13) return static_cast<uint16_t>('A' + c - 1);
    switch (c) {
    case ' ': return VK_SPACE;
    case '\r': case '\n': return VK_RETURN;
    case 8: case 0x7F: return VK_BACK;
    case 9: return VK_TAB;
    case 27: return VK_ESCAPE;
    default: return 0;
    }
}

// The character a key types, as TranslateMessage hands it on.
char32_t KeyCharacter(const InputEvent& e, uint16_t vk) {
    if (e.mods & ModCtrl) {
        // With Ctrl held, a letter becomes its control code: 'c' is raised to 'C' and gives 67 -
        // 65 + 1 = 3. Without a character the key code stands in for it. What is no letter falls
        // through to the ordinary rules.
        char32_t letter = e.ch >= 'a' && e.ch <= 'z' ? e.ch - 'a' + 'A' : (e.ch ? e.ch : vk);
        if (letter >= 'A' && letter <= 'Z') return letter - 'A' + 1;
        if (letter >= 1 && letter <= 26) return letter;
    }
    switch (vk) {
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    default: break;
    }
    // Lets printable characters through and holds back the control ranges below 0x20 and from 0x7F
    // to 0x9F.
    if (e.ch >= 0x20 && e.ch != 0x7F && !(e.ch >= 0x80 && e.ch < 0xA0)) return e.ch;
    if (e.ch == 0 && vk == VK_SPACE) return ' ';
    // A key reported by its code alone gets its letter from Shift: 'A' types "a" without it and
    // "A" with it.
    if (e.ch == 0 && vk >= 'A' && vk <= 'Z') return (e.mods & ModShift) ? vk : vk - 'A' + 'a';
    if (e.ch == 0 && vk >= '0' && vk <= '9') return vk;
    return 0;
}

// Each message also carries the modifiers and the arrival time of the event being routed, which
// HandleInputEvent stores before any routing.
void QueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, uint8_t mods, char32_t ch = 0) {
    QueuedInput q;
    q.msg = MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(NowMs()), {0, 0}};
    q.mods = mods;
    q.ch = ch;
    q.arrivedMs = WM().routingArrivedMs;
    WM().input.push_back(q);
}

// A disabled ancestor blocks input for everything within it. Unlike TakesFocus this does not ask
// whether the windows are visible.
bool TakesInput(Window& w) {
    for (Window* p = &w; p; p = p->isChild() ? FindWindowRecord(p->parent) : nullptr)
        if (!p->enabled()) return false;
    return true;
}

void HandleKey(const InputEvent& e) {
    WindowManager& wm = WM();
    bool sys = (e.mods & ModAlt) != 0;
    HWND target = wm.focus;
    if (!target) {
        // With no focus window, keys go to the active window as system keys.
        target = wm.active;
        sys = true;
    }
    Window* w = FindWindowRecord(target);
    if (!w || !TakesInput(*w)) return;
    uint16_t vk = KeyCode(e);
    if (e.pasted && (w->windowClass->style & CS_WHOLEPASTE)) {
        // Gathered, to go to the clipboard as one text at the paste's end.
        if (wm.pasteTarget != target) wm.pasteText.clear();
        wm.pasteTarget = target;
        unsigned char bytes[4];
        const int n = EncodeUtf8(e.ch, bytes);
        wm.pasteText.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
        return;
    }
    if (e.pasted) {
        // Pasted text is typed text only: no key-down, so never a command.
        char32_t c = e.ch;
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c > 0x10FFFF) return;
        unsigned char bytes[4];
        int n = EncodeUtf8(c, bytes);
        for (int i = 0; i < n; ++i)
            QueueInput(target, WM_CHAR, bytes[i], 1, e.mods);
        return;
    }
    if (vk == VK_F10) sys = true;
    LPARAM lParam = 1 | ((e.mods & ModAlt) ? KF_ALTDOWN_LPARAM : 0);
    QueueInput(target, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lParam, e.mods, KeyCharacter(e, vk));
}

// The paste gathered for a window that takes it whole goes on the
// clipboard, and the window hears WM_PASTE after the input before it; one
// too large for the clipboard is dropped, and the window hears that.
void EndPaste(bool dropped) {
    WindowManager& wm = WM();
    const HWND target = wm.pasteTarget;
    wm.pasteTarget = nullptr;
    if (target && FindWindowRecord(target)) {
        if (dropped) QueueInput(target, WM_PASTE, PASTE_TOO_LARGE, 0, 0);
        else if (!wm.pasteText.empty() && TakePastedText(wm.pasteText)) QueueInput(target, WM_PASTE, 0, 0, 0);
    }
    wm.pasteText.clear();
    wm.pasteText.shrink_to_fit();   // a paste may have been many megabytes
}

WPARAM MouseKeys(uint8_t mods) {
    WPARAM keys = 0;
    if (WM().mouseDown) keys |= MK_LBUTTON;
    if (mods & ModShift) keys |= MK_SHIFT;
    if (mods & ModCtrl) keys |= MK_CONTROL;
    return keys;
}


void HandleMouse(const InputEvent& e) {
    WindowManager& wm = WM();
    using T = InputEvent::Type;
    if (e.type == T::MouseDown && e.button == 0) wm.mouseDown = true;
    if (e.type == T::MouseUp && e.button == 0) wm.mouseDown = false;
    if (e.type == T::MouseDown && e.button >= 0 && e.button < 3) wm.pressArrivedMs[e.button] = e.arrivedMs;
    int col = e.x, row = e.y;
    HWND hwnd = wm.capture;
    if (!hwnd) hwnd = WindowAtCell(col, row);
    Window* w = FindWindowRecord(hwnd);
    if (!w || !TakesInput(*w)) return;   // the desktop, or a window that is disabled
    Window* root = RootOf(*w);
    LPARAM screenPos = MAKELPARAM(col * kCellWidth, row * kCellHeight);
    if (e.type == T::WheelUp || e.type == T::WheelDown) {
        short delta = e.type == T::WheelUp ? 120 : -120;
        QueueInput(hwnd, WM_MOUSEWHEEL, MAKELONG(MouseKeys(e.mods), delta), screenPos, e.mods);
        return;
    }
    if (e.type == T::MouseDown && root->handle != wm.active && root->enabled()) ActivateWindow(root->handle);
    if (!FindWindowRecord(hwnd)) return;
    int hit = wm.capture ? HTCLIENT : HitTestCell(*w, col, row);
    if (hit == HTCLIENT) {
        LPARAM pos = MAKELPARAM((col - w->clientRect.left) * kCellWidth, (row - w->clientRect.top) * kCellHeight);
        UINT message = 0;
        if (e.type == T::MouseMove) {
            message = WM_MOUSEMOVE;
        } else if (e.type == T::MouseDown) {
            if (e.button == 0) {
                bool dbl = IsDoubleClick(hwnd, col, row) && (w->windowClass->style & CS_DBLCLKS);
                message = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
            } else {
                message = e.button == 2 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
            }
        } else if (e.type == T::MouseUp) {
            message = e.button == 0 ? WM_LBUTTONUP : e.button == 2 ? WM_RBUTTONUP : WM_MBUTTONUP;
        }
        if (message) QueueInput(hwnd, message, MouseKeys(e.mods), pos, e.mods);
        return;
    }
    if (e.type == T::MouseDown && e.button == 0) {
        UINT message = IsDoubleClick(hwnd, col, row) ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN;
        QueueInput(hwnd, message, static_cast<WPARAM>(hit), screenPos, e.mods);
    } else if (e.type == T::MouseUp && e.button == 0) {
        QueueInput(hwnd, WM_NCLBUTTONUP, static_cast<WPARAM>(hit), screenPos, e.mods);
    } else if (e.type == T::MouseMove) {
        QueueInput(hwnd, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), screenPos, e.mods);
    }
}

void HandleResize(int width, int height) {
    WindowManager& wm = WM();
    gdi::SettlePendingErase();   // its rows are of the old size
    wm.screen.resize(std::max(1, width), std::max(1, height));
    MarkOwnershipStale();
    LayoutAllWindows();
    InvalidateRect(nullptr, nullptr, TRUE);
}

}  // namespace

// Writes no terminating zero and returns the number of bytes; the caller provides the room.
int EncodeUtf8(char32_t c, unsigned char* out) {
    std::string bytes;
    display::appendUtf8(bytes, c);
    std::memcpy(out, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

// Changes state and must be called once per press. A pair uses up the stored press, so a third one
// starts afresh: presses at 0, 300 and 600 ms give false, true, false.
bool IsDoubleClick(HWND hwnd, int col, int row) {
    PendingClick& last = WM().lastClick;
    uint64_t now = NowMs();
    bool twice = last.valid && last.hwnd == hwnd && last.col == col && last.row == row &&
                 now - last.time <= kDoubleClickMs;
    if (twice) last.valid = false;
    else last = PendingClick{hwnd, col, row, now, true};
    return twice;
}

void HandleInputEvent(const InputEvent& e) {
    WindowManager& wm = WM();
    wm.routingArrivedMs = e.arrivedMs;
    using T = InputEvent::Type;
    switch (e.type) {
    case T::Resize:
        HandleResize(e.x, e.y);
        return;
    case T::FocusIn:
        TerminalFocus(true);
        return;
    case T::FocusOut:
        TerminalFocus(false);
        return;
    case T::FrameDue:   // the loop that waited presents next
        return;
    case T::PasteEnd:
        EndPaste(e.pasteDropped);
        return;
    default:
        break;
    }
    // Input proves that the terminal has the focus, whatever it reported.
    if (!wm.appActive && e.type != T::MouseMove) TerminalFocus(true);
    if (e.type == T::Key) HandleKey(e);
    else HandleMouse(e);
}

}  // namespace qsys::user
