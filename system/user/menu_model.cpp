/*
 * Keeps the menus in a table behind numeric handles and answers questions about their items.
 * Templates are turned into menus recursively, each pop-up getting a table entry of its own that
 * its parent item refers to by handle. Code that follows a handle goes through LookupMenu, so a
 * handle whose menu was destroyed yields null. Label texts are decoded from UTF-8 into one code
 * point per cell, and mnemonics are taken from that same decoded form, so the letter underlined is
 * the letter matched.
 */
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
    // Starting at 1 leaves 0 unused, so looking up a null HMENU finds nothing.
    uintptr_t next = 1;
};
MenuTable& Table() {
    static MenuTable table;
    return table;
}

HMENU CreateMenuHandle() {
    MenuTable& table = Table();
    uintptr_t value = table.next++;
    table.menus[value] = std::make_unique<Menu>();
    return reinterpret_cast<HMENU>(value);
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
            // `menu` stays valid although the recursion adds entries to the table, because each
            // Menu is a separate heap object.
            AddTemplateItems(*LookupMenu(item.popup), t.items, t.itemCount);
        }
        menu.items.push_back(std::move(item));
    }
}

// Code points that a terminal shows in two cells or in none.
bool IsOddWidth(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

char32_t Shown(char32_t c) {
    if (c == 0x7F) return U'\u2302';
    if (c < 0x20 || (c >= 0x80 && c <= 0x9F) || IsOddWidth(c)) return U'\uFFFD';
    return c;
}

std::u32string DecodeForCells(const std::string& text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        // Keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three bytes
        // to follow. For C3 A9 this gives 3, and the loop below makes it (3 << 6) | 0x29 = 0xE9.
        char32_t c = extra > 0 ? (b & (0x3F >> extra)) : b;
        bool ok = extra >= 0 && i + extra < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (n & 0x3F);
        }
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // Refuses values written in more bytes than needed, such as C0 80 for 0, as well as
        // surrogates and values past U+10FFFF. `ok` is tested first, so kLeast is not indexed with
        // -1.
        if (ok && (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            out += U'\uFFFD';
            ++i;   // resynchronise on the next byte
            continue;
        }
        out += Shown(c);
        i += extra + 1;
    }
    return out;
}

char32_t FoldCase(char32_t c) {
    // Only ASCII letters are folded, which also keeps the argument within the range toupper
    // accepts; other letters must match exactly.
    return c < 0x80 ? static_cast<char32_t>(std::toupper(static_cast<int>(c))) : c;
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

// Walks the decoded text, so the index counts cells and not bytes: "Mi&nimize" gives "Minimize"
// with mnemonicIndex 2. Only the first marked character becomes the mnemonic; later markers are
// just removed.
MenuLabel ParseMenuLabel(const std::string& text) {
    MenuLabel label;
    std::u32string decoded = DecodeForCells(text);
    for (size_t i = 0; i < decoded.size(); ++i) {
        char32_t c = decoded[i];
        if (c == U'&') {
            if (i + 1 >= decoded.size()) break;   // a trailing lone '&' marks nothing
            c = decoded[++i];
            if (c != U'&' && label.mnemonicIndex < 0)
                label.mnemonicIndex = static_cast<int>(label.cells.size());
        }
        label.cells += c;
    }
    return label;
}

char32_t MenuMnemonic(const MenuItem& item) {
    if (item.isSeparator() || item.isBitmap()) return 0;
    MenuLabel label = ParseMenuLabel(item.text);
    if (label.mnemonicIndex < 0) return 0;
    return FoldCase(label.cells[label.mnemonicIndex]);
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

// The entry leaves the table before the pop-ups are followed, so a menu reached a second time is
// not found and the recursion ends. The local pointer keeps the items alive until the loop is
// done.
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
    // Without MF_BYPOSITION, `position` is a command id.
    return FindByCommand(handle, position, 0);
}

int FindMnemonic(const Menu& menu, char32_t letter) {
    char32_t wanted = FoldCase(letter);
    // MenuMnemonic returns 0 for an item without a mnemonic, so a letter of 0 would otherwise
    // match the first such item.
    if (wanted == 0) return -1;
    for (size_t i = 0; i < menu.items.size(); ++i)
        if (menu.items[i].isChoosable() && MenuMnemonic(menu.items[i]) == wanted)
            return static_cast<int>(i);
    return -1;
}

}  // namespace qsys::user
