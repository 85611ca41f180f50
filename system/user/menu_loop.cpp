// Menu mode: a nested loop that takes the input while a menu bar item is
// selected or a pop-up is open.  The window system keeps painting and
// showing the screen meanwhile (the open pop-up is drawn over everything);
// the window hears WM_INITMENU, WM_INITMENUPOPUP and WM_MENUSELECT, and the
// item chosen is posted to it as WM_COMMAND (WM_SYSCOMMAND for the system
// menu) once menu mode has ended.
#include <cstdint>
#include <vector>

#include "menu_layout.h"
#include "menu_tracking.h"

namespace qsys::user {

// The single record of menu mode, created on first use. MenuSession changes it, while PaintOverlay
// and HighlightedBarItem read it when the screen is painted.
MenuTracking& Tracking() {
    static MenuTracking tracking;
    return tracking;
}

int HighlightedBarItem(const Window& window) {
    const MenuTracking& t = Tracking();
    // An open system menu gives -1 too, so the bar shows no highlighted item beside it.
    return t.hwnd == window.handle && !t.systemPopup ? t.barSel : -1;
}

namespace {

WPARAM HandleParam(HMENU menu) { return static_cast<WPARAM>(reinterpret_cast<uintptr_t>(menu)); }

void PaintOverlay(Screen& screen) {
    const MenuTracking& t = Tracking();
    // The handle is looked up at every paint: if the program has destroyed the menu in the
    // meantime, nothing is drawn.
    if (const Menu* menu = LookupMenu(t.popup)) PaintPopup(screen, t.popupBox, *menu, t.popupSel);
}

// One run of menu mode.  The window procedure may change menus or even
// destroy the window during the messages sent here, so items are looked up
// again, by index and with bounds checks, after every send.
struct MenuSession {
    MenuTracking& t = Tracking();
    bool done = false;
    bool chosen = false;
    bool chosenFromSystem = false;
    UINT command = 0;
    bool buttonDown = false;

    Window* window() const { return FindWindowRecord(t.hwnd); }
    Menu* bar() const { return LookupMenu(t.bar); }
    Menu* popup() const { return LookupMenu(t.popup); }
    static const MenuItem* itemOf(const Menu* menu, int index) {
        if (!menu || index < 0 || index >= static_cast<int>(menu->items.size())) return nullptr;
        return &menu->items[index];
    }

    bool begin(Window& w) {
        if (t.hwnd) return false;   // already in menu mode
        t = MenuTracking{};
        t.hwnd = w.handle;
        t.bar = LookupMenu(w.menu) ? w.menu : nullptr;
        SetOverlayPainter(&PaintOverlay);
        // Sent once the tracking is filled in, so a handler that tries to start menu mode again is
        // turned away by the check on t.hwnd. A window without a bar reports its system menu
        // instead.
        SendMessage(t.hwnd, WM_INITMENU, HandleParam(t.bar ? t.bar : SystemMenuFor(w)), 0);
        // The handler may have destroyed the window. In that case the painter and the tracking are
        // reset here, and the caller must neither run nor finish the session.
        if (window()) return true;
        SetOverlayPainter(nullptr);
        t = MenuTracking{};
        return false;
    }

    void notifySelect(HMENU menu, int index) {
        const MenuItem* item = itemOf(LookupMenu(menu), index);
        if (!item) return;
        // A pop-up item has no command of its own, so the handle of the menu it opens is reported
        // in place of an id.
        WPARAM wParam = item->isPopup() ? HandleParam(item->popup) : item->id;
        SendMessage(t.hwnd, WM_MENUSELECT, wParam,
                    MAKELPARAM(item->flags & 0xFFFF, reinterpret_cast<uintptr_t>(menu)));
    }

    void closePopup() {
        if (!t.popup) return;
        // The box is copied because the tracking is cleared before the cells are invalidated; by
        // then PaintOverlay no longer finds a pop-up to draw there.
        CellRect box = t.popupBox;
        t.popup = nullptr;
        t.systemPopup = false;
        t.popupSel = -1;
        t.popupBox = {};
        InvalidateScreenCells(box);
    }

    void openPopup(HMENU menu, int left, int top, bool system, int index) {
        // The program hears of the pop-up before it is measured, so items it adds, removes or
        // renames in reply count towards the box. The reply may also destroy the menu or the
        // window, in which case nothing is recorded as open.
        SendMessage(t.hwnd, WM_INITMENUPOPUP, HandleParam(menu), MAKELPARAM(index, system ? 1 : 0));
        const Menu* m = LookupMenu(menu);
        if (!m || !window()) return;
        const Screen& screen = SharedScreen();
        t.popup = menu;
        t.systemPopup = system;
        t.popupSel = -1;
        t.popupBox = PlacePopup(*m, left, top, screen.width(), screen.height());
    }

    void setPopupSel(int index) {
        // Mouse moves within one row arrive here with the same index; stopping early keeps them
        // from repeating WM_MENUSELECT.
        if (index == t.popupSel) return;
        t.popupSel = index;
        if (index >= 0) notifySelect(t.popup, index);
    }

    // Highlights the next item that is not a separator (greyed ones count).
    void stepPopup(int delta) {
        const Menu* m = popup();
        int n = m ? static_cast<int>(m->items.size()) : 0;
        // With nothing selected the start lies just outside the list: going down begins at -1 and
        // reaches item 0, going up begins at n and reaches the last item.
        int i = t.popupSel >= 0 ? t.popupSel : (delta > 0 ? -1 : n);
        for (int k = 0; k < n; ++k) {
            // Adding n before the second remainder keeps the index from going negative. In a menu
            // of four whose item 2 is a separator, stepping down from 1 skips 2 and lands on 3;
            // the next step wraps to 0. A menu of separators only ends the loop with nothing
            // selected.
            i = ((i + delta) % n + n) % n;
            if (!m->items[i].isSeparator()) {
                setPopupSel(i);
                return;
            }
        }
    }

    bool hasSystemMenu() const {
        const Window* w = window();
        return w && (w->style & WS_SYSMENU);
    }

    // Selects bar position `index` (-1: the system menu, which always opens)
    // and, when the menu is dropped, opens the item's pop-up.
    void selectBar(int index, bool selectFirst) {
        closePopup();
        t.barSel = index;
        Window* w = window();
        if (!w) return;
        InvalidateNonClient(*w);
        if (index < 0) {
            bool box = !w->sysMenuBox.empty();
            openPopup(SystemMenuFor(*w), box ? w->sysMenuBox.left : w->windowRect.left,
                      box ? w->sysMenuBox.bottom : w->windowRect.top + 1, true, 0);
        } else {
            notifySelect(t.bar, index);
            const MenuItem* item = itemOf(bar(), index);
            w = window();
            if (!item || !w || !t.dropped || !item->isPopup() || !item->isChoosable()) return;
            const std::vector<BarSlot> slots = LayoutMenuBar(*bar(), w->menuBarArea);
            if (const BarSlot* slot = BarSlotOf(slots, index))
                openPopup(item->popup, slot->left - 1, w->menuBarArea.top + 1, false, index);
        }
        if (selectFirst && t.popup) stepPopup(1);
    }

    // The items the bar shows: a bar too narrow for all leaves some out,
    // and the keyboard must not select what cannot be seen.
    std::vector<BarSlot> shownSlots() const {
        const Window* w = window();
        return w && bar() ? LayoutMenuBar(*bar(), w->menuBarArea) : std::vector<BarSlot>{};
    }

    // The next position along the bar that is shown (the system menu, -1,
    // always is).
    int neighbour(int delta) const {
        int n = bar() ? static_cast<int>(bar()->items.size()) : 0;
        int lowest = hasSystemMenu() ? -1 : 0;
        int count = n - lowest;
        if (count <= 0) return t.barSel;
        const std::vector<BarSlot> slots = shownSlots();
        int i = t.barSel;
        for (int step = 0; step < count; ++step) {
            i = ((i - lowest + delta) % count + count) % count + lowest;
            if (i < 0 || BarSlotOf(slots, i)) return i;
        }
        return t.barSel;
    }

    void choose(const MenuItem* item) {
        if (!item || !item->isChoosable() || item->isPopup()) return;
        chosen = true;
        // Must be recorded now, since finish() closes the pop-up and clears systemPopup before it
        // posts the command.
        chosenFromSystem = t.systemPopup;
        command = item->id;
        done = true;
    }

    // A bar item by mnemonic: its pop-up opens, a plain item is chosen.
    void openOrChoose(int index) {
        const MenuItem* item = itemOf(bar(), index);
        if (!item || !BarSlotOf(shownSlots(), index)) return;
        if (item->isPopup()) {
            t.dropped = true;
            selectBar(index, true);
        } else {
            choose(item);
        }
    }

    void key(const InputEvent& e) {
        bool up = e.vk == VK_UP;
        switch (e.vk) {
        case VK_ESCAPE:
            // Closes the pop-up first; the bar item stays selected.
            if (t.popup && t.barSel >= 0) {
                // Clearing `dropped` as well makes Left and Right move only the highlight
                // afterwards, until Up, Down, Return, a mnemonic or a press opens a pop-up again.
                // The system menu has barSel -1, so Escape there leaves menu mode at once.
                closePopup();
                t.dropped = false;
                if (Window* w = window()) InvalidateNonClient(*w);
            } else {
                done = true;
            }
            return;
        case VK_F10:
        case VK_MENU:
            done = true;
            return;
        case VK_LEFT:
        case VK_RIGHT:
            // Opens the neighbour's pop-up only in the dropped state, except for the system menu,
            // which opens regardless.
            selectBar(neighbour(e.vk == VK_LEFT ? -1 : 1), true);
            return;
        case VK_UP:
        case VK_DOWN:
            if (t.popup) {
                stepPopup(up ? -1 : 1);
            } else if (const MenuItem* item = itemOf(bar(), t.barSel); item && item->isPopup()) {
                t.dropped = true;
                // Opened without a first selection, so that the step below starts from -1: Down
                // selects the first item that is no separator and Up the last.
                selectBar(t.barSel, false);
                stepPopup(up ? -1 : 1);
            }
            return;
        case VK_RETURN:
            if (t.popup)
                choose(itemOf(popup(), t.popupSel));
            else
                openOrChoose(t.barSel);
            return;
        default:
            break;
        }
        // Control characters, the space and DEL are no mnemonics; a key that carries no character
        // stops here too.
        if (e.ch < 0x21 || e.ch == 0x7F) return;
        if (t.popup) {
            // An unknown letter gives index -1, for which itemOf returns null and choose does
            // nothing, so the menu stays open.
            if (const Menu* m = popup()) choose(itemOf(m, FindMnemonic(*m, e.ch)));
        } else if (const Menu* m = bar()) {
            openOrChoose(FindMnemonic(*m, e.ch));
        }
    }

    void mouse(const InputEvent& e) {
        using Type = InputEvent::Type;
        Window* w = window();
        if (!w) {
            done = true;
            return;
        }
        if (e.type != Type::MouseMove && e.button != 0) return;
        // The pop-up is tested first because it is drawn over the window: where it covers the bar
        // or the system menu box, the cell belongs to the pop-up.
        bool inPopup = popup() && t.popupBox.contains(e.x, e.y);
        int popupItem = inPopup ? PopupItemAt(t.popupBox, *popup(), e.x, e.y) : -1;
        if (const MenuItem* item = itemOf(popup(), popupItem); item && item->isSeparator()) popupItem = -1;
        bool onBar = !inPopup && w->menuBarArea.contains(e.x, e.y);
        bool onSystemBox = !inPopup && w->sysMenuBox.contains(e.x, e.y);
        int barItem = -1;
        if (onBar && bar()) {
            std::vector<BarSlot> slots = LayoutMenuBar(*bar(), w->menuBarArea);
            if (const BarSlot* slot = BarSlotAt(slots, e.x)) barItem = slot->index;
        }
        switch (e.type) {
        case Type::MouseDown:
            // Noted for the release: a button let go outside the menu ends menu mode only if this
            // session also saw it go down.
            buttonDown = true;
            if (inPopup) {
                if (popupItem >= 0) setPopupSel(popupItem);
            } else if (barItem >= 0) {
                // A second press on the item whose pop-up is open closes the menu.
                if (barItem == t.barSel && t.popup && !t.systemPopup) {
                    done = true;
                    return;
                }
                t.dropped = true;
                selectBar(barItem, false);
            } else if (onSystemBox) {
                if (t.systemPopup) {
                    done = true;
                    return;
                }
                t.dropped = true;
                selectBar(-1, false);
            } else if (!onBar) {
                done = true;   // a press outside the menu closes it
            }
            return;
        case Type::MouseMove:
            // Inside the pop-up the selection follows the mouse, and the border or a separator
            // clears it. Outside, it is cleared only while the button is held, so merely moving
            // the mouse away keeps what the keyboard selected.
            if (inPopup)
                setPopupSel(popupItem);
            else if (barItem >= 0 && t.dropped && barItem != t.barSel)
                selectBar(barItem, false);
            else if (buttonDown)
                setPopupSel(-1);
            return;
        case Type::MouseUp: {
            bool wasDown = buttonDown;
            buttonDown = false;
            if (inPopup) {
                // Press, drag and release works because no press inside the pop-up is required.
                // Releasing on the border, a separator or a greyed item leaves the menu open.
                choose(itemOf(popup(), popupItem));
            } else if (barItem >= 0) {
                const MenuItem* item = itemOf(bar(), barItem);
                // A plain bar item is chosen on release, not on press; for an item with a pop-up,
                // the press has already opened it.
                if (item && !item->isPopup()) choose(item);
            } else if (!onBar && !onSystemBox && wasDown) {
                done = true;   // dragged off the menu and let go
            }
            return;
        }
        default:
            return;
        }
    }

    void run() {
        while (!done) {
            InputEvent e;
            if (!NextRawInput(e, -1)) continue;
            // Waiting for input also paints windows, which runs window procedures, so the window
            // may be gone by now.
            if (!window()) break;
            switch (e.type) {
            case InputEvent::Type::Key: key(e); break;
            case InputEvent::Type::MouseDown:
            case InputEvent::Type::MouseUp:
            case InputEvent::Type::MouseMove: mouse(e); break;
            case InputEvent::Type::Resize:
            // After a resize the box placed for the old screen size no longer holds, so menu mode
            // ends rather than moving it.
            case InputEvent::Type::FocusOut: done = true; break;
            default: break;
            }
        }
    }

    void finish() {
        // Kept aside because the reset below clears it. closePopup has to run before that reset,
        // as it needs the box to invalidate.
        HWND hwnd = t.hwnd;
        closePopup();
        SetOverlayPainter(nullptr);
        t = MenuTracking{};
        Window* w = FindWindowRecord(hwnd);
        if (!w) return;
        InvalidateNonClient(*w);
        // Flags of 0xFFFF with no menu are the usual sign that the menu has closed. The tracking
        // is already clear, so the handler finds menu mode over.
        SendMessage(hwnd, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
        // Posted rather than sent, so the command is handled from the message queue and not inside
        // this call. PostMessage refuses it if the handler above destroyed the window.
        if (chosen) PostMessage(hwnd, chosenFromSystem ? WM_SYSCOMMAND : WM_COMMAND, command, 0);
    }
};

}  // namespace

void MenuSysCommand(Window& window, WPARAM command, LPARAM lParam) {
    if ((command & 0xFFF0) != SC_KEYMENU) return;
    char32_t ch = static_cast<char32_t>(lParam & 0xFFFF);
    const Menu* bar = LookupMenu(window.menu);
    if (ch == U' ' ? !(window.style & WS_SYSMENU) : !bar) return;
    // No such item on the bar as shown: no menu mode.
    std::vector<BarSlot> slots = bar ? LayoutMenuBar(*bar, window.menuBarArea) : std::vector<BarSlot>{};
    if (ch != U' ' && slots.empty()) return;
    if (ch != U' ' && ch != 0) {
        const int index = FindMnemonic(*bar, ch);
        if (index < 0 || !BarSlotOf(slots, index)) return;
    }
    MenuSession session;
    if (!session.begin(window)) return;
    if (ch == U' ') {
        session.t.dropped = true;
        session.selectBar(-1, true);
    } else if (ch == 0) {
        // F10: the first item the bar shows is selected, nothing opens.
        session.t.barSel = slots.front().index;
        InvalidateNonClient(window);
        session.notifySelect(session.t.bar, session.t.barSel);
    } else if (const Menu* m = session.bar()) {
        session.openOrChoose(FindMnemonic(*m, ch));
    }
    session.run();
    session.finish();
}

bool MenuMouseEvent(Window& window, const InputEvent& event, int hitTest) {
    if (hitTest != HTMENU && hitTest != HTSYSMENU) return false;
    // Other mouse events start nothing; true is returned for them on the bar and false on the
    // system menu box.
    if (event.type != InputEvent::Type::MouseDown || event.button != 0) return hitTest == HTMENU;
    if (hitTest == HTMENU) {
        const Menu* bar = LookupMenu(window.menu);
        if (!bar) return false;
        std::vector<BarSlot> slots = LayoutMenuBar(*bar, window.menuBarArea);
        // A press on a blank part of the bar counts as handled but does not enter menu mode.
        if (!BarSlotAt(slots, event.x)) return true;
    } else if (!(window.style & WS_SYSMENU)) {
        return false;
    }
    MenuSession session;
    if (!session.begin(window)) return true;
    // The press that started menu mode is handed to the session first, so it opens the item under
    // it and sets buttonDown for the release that follows.
    session.mouse(event);
    session.run();
    session.finish();
    return true;
}

}  // namespace qsys::user
