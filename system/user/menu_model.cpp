#include "menu_model.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <memory>

namespace qsys::user {
namespace {

// Handles are numbers from 1 up, never reused, so a stale HMENU is detected.
struct MenuTable {
    std::map<uintptr_t, std::unique_ptr<Menu>> menus;
    uintptr_t next = 1;
};
MenuTable& Table() {
    static MenuTable table;
    return table;
}

void AddTemplateItems(Menu& menu, const MenuItemTemplate* items, int count) {
    for (int i = 0; items && i < count; ++i) {
        const MenuItemTemplate& t = items[i];
        MenuItem item;
        item.flags = t.flags & ~static_cast<UINT>(MF_BYPOSITION);
        item.id = t.id;
        item.text = t.text ? t.text : "";
        if (t.flags & MF_POPUP) {
            item.popup = CreateMenuHandle();
            AddTemplateItems(*LookupMenu(item.popup), t.items, t.itemCount);
        }
        menu.items.push_back(std::move(item));
    }
}

MenuItem* FindByCommand(HMENU handle, UINT id, int depth) {
    Menu* menu = LookupMenu(handle);
    if (!menu || depth > 16) return nullptr;   // a menu may not contain itself
    for (MenuItem& item : menu->items) {
        if (item.isPopup()) {
            if (MenuItem* found = FindByCommand(item.popup, id, depth + 1)) return found;
        } else if (!item.isSeparator() && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

MenuLabel ParseMenuLabel(const std::string& text) {
    MenuLabel label;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && label.mnemonicIndex < 0)
                label.mnemonicIndex = static_cast<int>(label.shown.size());
        } else if (text[i] == '&') {
            continue;   // a trailing lone '&' marks nothing
        }
        label.shown += text[i];
    }
    return label;
}

char MenuMnemonic(const MenuItem& item) {
    if (item.isSeparator() || item.isBitmap()) return 0;
    MenuLabel label = ParseMenuLabel(item.text);
    if (label.mnemonicIndex < 0) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(label.shown[label.mnemonicIndex])));
}

int LabelCells(const std::string& shown) {
    int cells = 0;
    for (unsigned char c : shown)
        if ((c & 0xC0) != 0x80) ++cells;
    return cells;
}

HMENU CreateMenuHandle() {
    MenuTable& table = Table();
    uintptr_t value = table.next++;
    table.menus[value] = std::make_unique<Menu>();
    return reinterpret_cast<HMENU>(value);
}

HMENU MenuFromTemplate(const MenuTemplate& templ) {
    HMENU handle = CreateMenuHandle();
    AddTemplateItems(*LookupMenu(handle), templ.items, templ.itemCount);
    return handle;
}

Menu* LookupMenu(HMENU menu) {
    MenuTable& table = Table();
    auto it = table.menus.find(reinterpret_cast<uintptr_t>(menu));
    return it == table.menus.end() ? nullptr : it->second.get();
}

void DestroyMenuTree(HMENU handle) {
    MenuTable& table = Table();
    auto it = table.menus.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.menus.end()) return;
    std::unique_ptr<Menu> menu = std::move(it->second);
    table.menus.erase(it);
    for (const MenuItem& item : menu->items)
        if (item.isPopup()) DestroyMenuTree(item.popup);
}

MenuItem* FindMenuItem(HMENU handle, UINT position, UINT flags) {
    if (flags & MF_BYPOSITION) {
        Menu* menu = LookupMenu(handle);
        if (!menu || position >= menu->items.size()) return nullptr;
        return &menu->items[position];
    }
    return FindByCommand(handle, position, 0);
}

int FindMnemonic(const Menu& menu, char letter) {
    char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (wanted == 0) return -1;
    for (size_t i = 0; i < menu.items.size(); ++i)
        if (menu.items[i].isChoosable() && MenuMnemonic(menu.items[i]) == wanted)
            return static_cast<int>(i);
    return -1;
}

}  // namespace qsys::user
