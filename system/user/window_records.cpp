// The window and class tables, and the window system's start and end.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "gdi/pending_erase.h"
#include "window_manager.h"
#include "window_system.h"

namespace qsys::user {

// Keeps the window and class tables behind the handles that callers hold, and answers questions
// about the display and the keys. The state is reached through WM(). A window enters the table in
// NewWindowHandle, is looked up by FindWindowRecord, which tests both the slot and the generation
// in the handle, and leaves in FreeWindowHandle. InitWindowSystem attaches the driver; without one
// the clocks read 0 and the colour depth falls back to a fixed answer. ShutdownWindowSystem
// destroys the remaining top-level windows before it resets the whole state.
CellRect Intersect(const CellRect& a, const CellRect& b) {
    CellRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    // Inputs that do not meet can give crossed edges, such as left 5 and right 2; an empty result
    // is replaced by the default rectangle, so callers get one form of it.
    if (r.empty()) return CellRect{};
    return r;
}

// Gives the bounding box, so it also covers cells in neither input. An empty input is skipped, or
// its edges would stretch the result.
CellRect Union(const CellRect& a, const CellRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return CellRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
}

namespace {

constexpr uintptr_t kSlotBits = 16;
// 65535 serves both as the mask for the low half of a handle and as the most slots the table may
// have, since slot + 1 must fit in 16 bits.
constexpr uintptr_t kMaxSlots = (uintptr_t{1} << kSlotBits) - 1;
constexpr uint16_t kLastGeneration = 0x7FFF;   // handles stay positive 32-bit numbers

// Slot 0 in generation 0 gives 1, and in generation 1 gives 0x10001. Adding 1 to the slot keeps
// every handle different from null.
HWND HandleOf(size_t slot, uint16_t generation) {
    return reinterpret_cast<HWND>((static_cast<uintptr_t>(generation) << kSlotBits) | (slot + 1));
}

// The slot a live handle names, or -1.
ptrdiff_t SlotOf(HWND hwnd) {
    auto n = reinterpret_cast<uintptr_t>(hwnd);
    size_t slot = (n & kMaxSlots) - 1;
    uintptr_t generation = n >> kSlotBits;
    const WindowManager& wm = WM();
    // The tests run in this order because a low half of 0 has wrapped slot to a huge number, and
    // the bounds must hold before generations is indexed. The last test refuses a slot that is
    // freed but not yet reused, whose generation still matches.
    if ((n & kMaxSlots) == 0 || slot >= wm.windows.size() || generation != wm.generations[slot] ||
        !wm.windows[slot])
        return -1;
    return static_cast<ptrdiff_t>(slot);
}

}  // namespace

Window* FindWindowRecord(HWND hwnd) {
    ptrdiff_t slot = SlotOf(hwnd);
    return slot < 0 ? nullptr : WM().windows[static_cast<size_t>(slot)].get();
}

// Takes ownership of the window and returns its handle, or null when no slot is free and the table
// is full; the window is then destroyed with the parameter.
HWND NewWindowHandle(std::unique_ptr<Window> window) {
    WindowManager& wm = WM();
    size_t slot;
    if (!wm.freeSlots.empty()) {
        slot = wm.freeSlots.front();
        wm.freeSlots.pop_front();
        // The generation moves on at reuse, not at release, so handles to the slot's previous
        // window stop matching here.
        ++wm.generations[slot];
    } else {
        if (wm.windows.size() >= kMaxSlots) return nullptr;
        slot = wm.windows.size();
        wm.windows.emplace_back();
        wm.generations.push_back(0);
    }
    HWND hwnd = HandleOf(slot, wm.generations[slot]);
    // Must come before the move, which leaves window null.
    window->handle = hwnd;
    wm.windows[slot] = std::move(window);
    return hwnd;
}

void FreeWindowHandle(HWND hwnd) {
    ptrdiff_t found = SlotOf(hwnd);
    if (found < 0) return;
    WindowManager& wm = WM();
    auto slot = static_cast<size_t>(found);
    wm.windows[slot].reset();
    // A slot whose generations are used up is retired: an old handle to it
    // must never come back to life.
    if (wm.generations[slot] < kLastGeneration) wm.freeSlots.push_back(static_cast<uint32_t>(slot));
}

const std::vector<HWND>& TopLevelWindows() { return WM().topLevel; }

// Climbs parent links to the first window that is not a child. If a parent's handle is no longer
// live, the last window reached is returned, so the result may itself be a child.
Window* RootOf(Window& window) {
    Window* w = &window;
    while (w->isChild()) {
        Window* parent = FindWindowRecord(w->parent);
        if (!parent) break;
        w = parent;
    }
    return w;
}

Window* TopLevelOf(Window& window) { return RootOf(window); }

// Needs the window and each ancestor up to the top-level one to be visible. Unlike RootOf, a
// parent that is gone counts as a failure: the lookup gives null and the answer is false.
bool IsShownOnScreen(const Window& window) {
    const Window* w = &window;
    while (w) {
        if (!w->visible()) return false;
        if (!w->isChild()) return true;
        w = FindWindowRecord(w->parent);
    }
    return false;
}

// Settles the pending erase before handing out the screen; GdiDrawingScreen gives the same screen
// without that step.
Screen& SharedScreen() {
    gdi::SettlePendingErase();
    return WM().screen;
}
Screen& GdiDrawingScreen() { return WM().screen; }
display::Driver* CurrentDriver() { return WM().driver; }
uint64_t NowMs() { return WM().driver ? WM().driver->nowMs() : 0; }
uint64_t NowUs() { return WM().driver ? WM().driver->nowUs() : 0; }
display::ColorDepth DisplayColorDepth() {
    return WM().driver ? WM().driver->colorDepth() : display::ColorDepth::Palette256;
}

// True only on a display without colours that has bold but not dim.
bool EnabledTextBold() {
    display::Driver* driver = WM().driver;
    if (!driver || driver->colorDepth() != display::ColorDepth::None) return false;
    uint8_t shown = driver->attributes();
    return !(shown & display::AttrDim) && (shown & display::AttrBold);
}

// Ignores case, so "Edit" and "EDIT" name one class, and RegisterClass refuses the second of them.
WindowClass* FindClass(const char* name) {
    if (!name) return nullptr;
    for (auto& c : WM().classes)
        if (strcasecmp(c->name.c_str(), name) == 0) return c.get();
    return nullptr;
}

void InitWindowSystem(display::Driver& driver) {
    WindowManager& wm = WM();
    wm.driver = &driver;
    gdi::SettlePendingErase();
    // At least one cell each way, even if the driver reports a size of 0.
    wm.screen.resize(std::max(1, driver.width()), std::max(1, driver.height()));
    wm.ownershipStale = true;
    wm.desktopDirty = true;
    // A new display has no title yet.
    wm.caption.clear();
    wm.title.clear();
}

void ShutdownWindowSystem() {
    WindowManager& wm = WM();
    // Top-level windows that are still there go, owned ones first.
    while (!wm.topLevel.empty()) {
        HWND last = wm.topLevel.back();
        DestroyWindow(last);
        // A window that could not go is dropped all the same.
        if (!wm.topLevel.empty() && wm.topLevel.back() == last) wm.topLevel.pop_back();
    }
    // Everything else starts again, classes included.
    wm = WindowManager{};
}

}  // namespace qsys::user

using namespace qsys::user;

BOOL RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return FALSE;
    if (FindClass(wc->lpszClassName)) return FALSE;
    auto c = std::make_unique<WindowClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = std::max(0, wc->cbClsExtra);
    c->wndExtra = std::max(0, wc->cbWndExtra);
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // A menu named by number is not used: menus are found by name.
    if (wc->lpszMenuName && reinterpret_cast<uintptr_t>(wc->lpszMenuName) > 0xFFFF)
        c->menuName = wc->lpszMenuName;
    WM().classes.push_back(std::move(c));
    return TRUE;
}

// maxCount includes the terminator: "Button" with maxCount 4 gives "But" and returns 3. Failure
// returns 0.
BOOL GetClassName(HWND hwnd, LPSTR buffer, int maxCount) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !buffer || maxCount <= 0) return 0;
    size_t n = std::min(w->windowClass->name.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, w->windowClass->name.data(), n);
    buffer[n] = '\0';
    return static_cast<BOOL>(n);
}

// Sizes are in pixels, cells times the cell size; other indexes give 0.
int GetSystemMetrics(int index) {
    const Screen& s = WM().screen;
    if (index == SM_CXSCREEN) return s.width() * kCellWidth;
    if (index == SM_CYSCREEN) return s.height() * kCellHeight;
    return 0;
}

short GetKeyState(int virtKey) {
    uint8_t mods = WM().keyMods;
    bool down = (virtKey == VK_SHIFT && (mods & qsys::display::ModShift)) ||
                (virtKey == VK_CONTROL && (mods & qsys::display::ModCtrl)) ||
                (virtKey == VK_MENU && (mods & qsys::display::ModAlt)) ||
                (virtKey == VK_LBUTTON && WM().mouseDown);
    // Only the top bit is reported, which makes the short negative while the key is down.
    return down ? static_cast<short>(0x8000) : 0;
}
