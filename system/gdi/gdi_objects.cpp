// Brushes, fonts, bitmaps and icons, system colours, device contexts.
#include "gdi_objects.h"

#include <algorithm>
#include <cstring>

#include <unordered_map>
#include <vector>

#include "gdi_internal.h"
#include "pending_erase.h"
#include "runtime/kernel.h"
#include "text_cells.h"

namespace qsys::gdi {
namespace {

// Handles of objects start above the system-colour brushes (COLOR_x + 1).
constexpr uintptr_t kFirstStock = 0x100;
// Three handle ranges must stay apart: COLOR_x + 1 at the bottom, stock objects from 0x100,
// created objects from 0x200. FindObject recognises a stock handle by its value alone, so
// kStockCount may not exceed 0x100.
constexpr uintptr_t kFirstObject = 0x200;
constexpr int kStockCount = SYSTEM_FIXED_FONT + 1;

// State shared by the functions here. A pointer to a map entry survives later insertions, but a
// pointer into dcs may dangle once a context is added or removed, so look contexts up again after
// either.
struct Gdi {
    std::unordered_map<uintptr_t, GdiObject> objects;
    // Counts up and is not wound back on deletion, so a stale handle does not come to name a newer
    // object.
    uintptr_t nextObject = kFirstObject;
    // The device contexts in use: a few at a time, each for one paint.  A
    // vector keeps its room, so painting allocates nothing once warm.
    std::vector<std::pair<uintptr_t, DeviceContext>> dcs;
    // Starts at 1 because handle value 0 is the null HDC.
    uintptr_t nextDC = 1;
};

Gdi& G() {
    static Gdi gdi;
    return gdi;
}

// Returns false and leaves *out untouched for an index with no object here; GetStockObject and
// FindObject both rely on that answer.
bool StockObject(int index, GdiObject* out) {
    GdiObject o;
    o.stock = true;
    switch (index) {
    case WHITE_BRUSH: o.color = RGB(255, 255, 255); break;
    case LTGRAY_BRUSH: o.color = RGB(192, 192, 192); break;
    case GRAY_BRUSH: o.color = RGB(128, 128, 128); break;
    case DKGRAY_BRUSH: o.color = RGB(64, 64, 64); break;
    case BLACK_BRUSH: o.color = RGB(0, 0, 0); break;
    case NULL_BRUSH: o.nullBrush = true; break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FONT:
    case SYSTEM_FIXED_FONT:
        // Every font is the one 8 x 16 cell font.
        o.kind = GdiObject::Kind::Font;
        break;
    default:
        return false;
    }
    *out = o;
    return true;
}

// The map holds a copy of o, and the handle is simply its key.
HGDIOBJ AddObject(const GdiObject& o) {
    uintptr_t h = G().nextObject++;
    G().objects.emplace(h, o);
    return reinterpret_cast<HGDIOBJ>(h);
}

HGDIOBJ LoadImage(HINSTANCE instance, ResourceType type, LPCSTR name) {
    auto* image = static_cast<const ImageTemplate*>(FindResourceData(instance, type, name));
    if (!image) return nullptr;
    GdiObject o;
    o.kind = GdiObject::Kind::Bitmap;
    // The object points at the resource's own data and copies nothing, so that data has to outlive
    // the handle.
    o.image = image;
    return AddObject(o);
}

}  // namespace

// Resolves stock and created handles. A system-colour handle (COLOR_x + 1) gives null, which is
// why BrushColor handles that range before calling here.
GdiObject* FindObject(HGDIOBJ handle) {
    auto h = reinterpret_cast<uintptr_t>(handle);
    if (h >= kFirstStock && h < kFirstStock + kStockCount) {
        static GdiObject stock[kStockCount];
        static bool made[kStockCount] = {};
        int i = static_cast<int>(h - kFirstStock);
        // Stock objects are built on first lookup. An index StockObject refuses stays unmade and
        // gives null each time.
        if (!made[i]) {
            if (!StockObject(i, &stock[i])) return nullptr;
            made[i] = true;
        }
        return &stock[i];
    }
    auto it = G().objects.find(h);
    return it == G().objects.end() ? nullptr : &it->second;
}

DeviceContext* FindDC(HDC hdc) {
    for (auto& [handle, dc] : G().dcs)
        if (handle == reinterpret_cast<uintptr_t>(hdc)) return &dc;
    return nullptr;
}

// Walks the row by ownership runs: for [2, 10) with a run ending at 6, it handles [2, 6), then
// looks up the owner again at 6. Row and columns are not clipped here, so callers pass cells
// already on the screen.
void FillOwnedCells(int row, int left, int right, HWND owner, const display::Cell& cell) {
    // FillRowExcept counts on this: with nothing to keep it passes 0 as the right end of its left
    // part, which gives an empty range.
    if (left >= right) return;
    display::Screen& screen = user::GdiDrawingScreen();
    if (!owner) {
        screen.fillRow(row, left, right, cell);
        return;
    }
    for (int col = left; col < right;) {
        const user::OwnerSpan span = user::OwnerSpanAt(col, row);
        const int end = std::min(right, span.right);
        if (span.owner == owner) screen.fillRow(row, col, end, cell);
        col = end;
    }
}

void PutDCCell(const DeviceContext& dc, int col, int row, char32_t ch, COLORREF fg, bool opaque, uint8_t attr) {
    if (!dc.clip.contains(col, row)) return;
    display::Screen& screen = user::SharedScreen();
    // Has to precede the at() call below, since a context's clip may reach past the screen.
    if (!screen.contains(col, row)) return;
    if (dc.hwnd && user::WindowAtCell(col, row) != dc.hwnd) return;
    display::Cell& cell = screen.at(col, row);
    cell.ch = ch;
    cell.fg = fg;
    cell.attr = attr;
    // Transparent text leaves the background already in the cell, so a pending erase must be
    // settled before this runs, as DrawText does.
    if (opaque) cell.bg = dc.bkColor;
}

// On false, *color is not written. A null brush ends that way too, so FillRect paints nothing with
// it and returns 0.
bool BrushColor(HBRUSH brush, COLORREF* color) {
    auto h = reinterpret_cast<uintptr_t>(brush);
    // Handle 6, for example, is COLOR_WINDOW + 1 and becomes index 5, white.
    if (h >= 1 && h <= COLOR_BTNHIGHLIGHT + 1) {
        *color = GetSysColor(static_cast<int>(h - 1));
        return true;
    }
    GdiObject* o = FindObject(brush);
    if (!o || o->kind != GdiObject::Kind::Brush || o->nullBrush) return false;
    *color = o->color;
    return true;
}

HDC CreateWindowDC(HWND hwnd, int originCol, int originRow, const user::CellRect& clip, bool forPaint) {
    DeviceContext dc;
    dc.forPaint = forPaint;
    dc.hwnd = hwnd;
    dc.originCol = originCol;
    dc.originRow = originRow;
    dc.clip = clip;
    // Starting with real objects selected means the first SelectObject has a handle to return,
    // which the caller can select back later.
    dc.font = GetStockObject(SYSTEM_FONT);
    dc.brush = GetStockObject(WHITE_BRUSH);
    uintptr_t h = G().nextDC++;
    G().dcs.emplace_back(h, dc);
    return reinterpret_cast<HDC>(h);
}

void ReleaseWindowDC(HDC hdc) {
    // Rows the paint did not draw on may still be waiting for their background; they are filled
    // before the context goes away.
    SettlePendingErase();
    std::erase_if(G().dcs, [&](const auto& entry) { return entry.first == reinterpret_cast<uintptr_t>(hdc); });
}

// These bits are kept apart from fontAttr and combined with it when text is drawn, so selecting
// another font does not clear them.
uint8_t SetTextAttributes(HDC hdc, uint8_t attr) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return 0;
    uint8_t previous = dc->textAttr;
    dc->textAttr = attr;
    return previous;
}

void BitmapCellSize(HBITMAP bitmap, int* width, int* height) {
    GdiObject* o = FindObject(bitmap);
    bool ok = o && o->image && o->image->textForm;
    *width = ok ? o->image->textWidth : 0;
    *height = ok ? o->image->textHeight : 0;
}

int DrawBitmapCells(display::Screen& screen, int col, int row, HBITMAP bitmap, const user::CellRect& clip,
                    HWND owner) {
    GdiObject* o = FindObject(bitmap);
    if (!o || !o->image || !o->image->textForm) return 0;
    // An erase settled after the bitmap was drawn would blank its cells.
    SettlePendingErase();
    const ImageTemplate& image = *o->image;
    for (int y = 0; y < image.textHeight; ++y)
        for (int x = 0; x < image.textWidth; ++x) {
            int c = col + x, r = row + y;
            if (!clip.contains(c, r) || !screen.contains(c, r)) continue;
            if (owner && user::WindowAtCell(c, r) != owner) continue;
            // Cells are stored row by row: in an image 4 cells wide, x = 1, y = 2 is cell 9.
            const TextFormCell& t = image.textForm[y * image.textWidth + x];
            screen.at(c, r) = display::Cell{CellChar(t.ch), t.fg, t.bg, display::AttrNone};
        }
    // The full width is returned even when clipping or ownership hid some cells, so 0 means the
    // bitmap has no text form.
    return image.textWidth;
}

}  // namespace qsys::gdi

using namespace qsys::gdi;

DWORD GetSysColor(int index) {
    // The default colour scheme of Windows 3.1.
    static constexpr COLORREF kColors[] = {
        RGB(192, 192, 192),   // COLOR_SCROLLBAR
        RGB(0, 128, 128),     // COLOR_BACKGROUND (the desktop)
        RGB(0, 0, 128),       // COLOR_ACTIVECAPTION
        RGB(255, 255, 255),   // COLOR_INACTIVECAPTION
        RGB(192, 192, 192),   // COLOR_MENU
        RGB(255, 255, 255),   // COLOR_WINDOW
        RGB(0, 0, 0),         // COLOR_WINDOWFRAME
        RGB(0, 0, 0),         // COLOR_MENUTEXT
        RGB(0, 0, 0),         // COLOR_WINDOWTEXT
        RGB(255, 255, 255),   // COLOR_CAPTIONTEXT
        RGB(192, 192, 192),   // COLOR_ACTIVEBORDER
        RGB(192, 192, 192),   // COLOR_INACTIVEBORDER
        RGB(255, 255, 255),   // COLOR_APPWORKSPACE
        RGB(0, 0, 128),       // COLOR_HIGHLIGHT
        RGB(255, 255, 255),   // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192),   // COLOR_BTNFACE
        RGB(128, 128, 128),   // COLOR_BTNSHADOW
        RGB(128, 128, 128),   // COLOR_GRAYTEXT
        RGB(0, 0, 0),         // COLOR_BTNTEXT
        RGB(0, 0, 0),         // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),   // COLOR_BTNHIGHLIGHT
    };
    // The position in the table is the colour index. An index outside it gives 0, which is also
    // black.
    if (index < 0 || index >= static_cast<int>(sizeof kColors / sizeof kColors[0])) return 0;
    return kColors[index];
}

HGDIOBJ GetStockObject(int index) {
    GdiObject probe;
    // The probe is thrown away; it just tests that the index exists, so a handle returned here
    // names an object FindObject can build.
    if (!StockObject(index, &probe)) return nullptr;
    return reinterpret_cast<HGDIOBJ>(kFirstStock + static_cast<uintptr_t>(index));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    GdiObject o;
    // Keeps the three colour bytes and drops the top one: 0x020000FF becomes 0x000000FF.
    o.color = color & 0xFFFFFF;
    return AddObject(o);
}

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) return nullptr;
    GdiObject o;
    o.kind = GdiObject::Kind::Font;
    // Underline is the one field taken from the LOGFONT, as there is a single cell font.
    o.underline = font->lfUnderline != 0;
    return AddObject(o);
}

int GetDeviceCaps(HDC hdc, int index) {
    if (!FindDC(hdc) || index != NUMCOLORS) return 0;
    switch (qsys::user::DisplayColorDepth()) {
    case qsys::display::ColorDepth::None: return 2;
    case qsys::display::ColorDepth::Eight: return 8;
    case qsys::display::ColorDepth::Sixteen: return 16;
    case qsys::display::ColorDepth::Palette256: return 256;
    // Win32 reports -1 when a device has more than 256 colours.
    case qsys::display::ColorDepth::Direct: return -1;
    }
    return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = FindObject(object);
    if (!o) return FALSE;
    // Stock objects are shared, so deleting one succeeds without removing anything.
    if (o->stock) return TRUE;
    G().objects.erase(reinterpret_cast<uintptr_t>(object));
    return TRUE;
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) { return LoadImage(instance, ResourceType::Bitmap, name); }
HICON LoadIcon(HINSTANCE instance, LPCSTR name) { return LoadImage(instance, ResourceType::Icon, name); }

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = FindDC(hdc);
    GdiObject* o = FindObject(object);
    if (!dc || !o) return nullptr;
    HGDIOBJ old = nullptr;
    if (o->kind == GdiObject::Kind::Font) {
        old = dc->font;
        dc->font = object;
        // Replaces the previous font's bits, so selecting a plain font ends underlining that came
        // from the font.
        dc->fontAttr = o->underline ? qsys::display::AttrUnderline : 0;
    } else if (o->kind == GdiObject::Kind::Brush) {
        old = dc->brush;
        dc->brush = object;
    }
    // Still null for a bitmap or icon, which is not selected into the context.
    return old;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return 0;
    COLORREF old = dc->textColor;
    dc->textColor = color & 0xFFFFFF;
    return old;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return 0;
    COLORREF old = dc->bkColor;
    dc->bkColor = color & 0xFFFFFF;
    return old;
}

int SetBkMode(HDC hdc, int mode) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return 0;
    int old = dc->bkMode;
    // An unknown mode is ignored, yet the current mode is still returned.
    if (mode == TRANSPARENT || mode == OPAQUE) dc->bkMode = mode;
    return old;
}

namespace {

// The screen cells a rectangle of a context touches, inside its clip.
qsys::user::CellRect CellsOfRect(const DeviceContext& dc, const RECT& rect) {
    using qsys::user::kCellHeight;
    using qsys::user::kCellWidth;
    const qsys::display::Screen& screen = qsys::user::GdiDrawingScreen();
    qsys::user::CellRect touched{dc.originCol + FloorDiv(rect.left, kCellWidth),
                                 dc.originRow + FloorDiv(rect.top, kCellHeight),
                                 dc.originCol + CeilDiv(rect.right, kCellWidth),
                                 dc.originRow + CeilDiv(rect.bottom, kCellHeight)};
    // Edges round outwards: with 8-pixel cells, pixels 4 to 12 touch cells 0 and 1. The second
    // intersection keeps the result on the screen, which FillOwnedCells does not check.
    return qsys::user::Intersect(qsys::user::Intersect(touched, dc.clip), qsys::user::CellRect{0, 0, screen.width(), screen.height()});
}

}  // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = FindDC(hdc);
    COLORREF color;
    if (!dc || !rect || !BrushColor(brush, &color)) return 0;
    // An older erase must land first, or it would later cover this fill.
    SettlePendingErase();
    const qsys::user::CellRect area = CellsOfRect(*dc, *rect);
    const qsys::display::Cell blank{U' ', dc->textColor, color, qsys::display::AttrNone};
    for (int row = area.top; row < area.bottom; ++row) FillOwnedCells(row, area.left, area.right, dc->hwnd, blank);
    return 1;
}

int qsys::gdi::EraseBackground(HDC hdc, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = FindDC(hdc);
    COLORREF color;
    // Only a paint's context may postpone its erase; others fill at once, and FillRect also
    // returns 0 for an unknown handle.
    if (!dc || !dc->forPaint) return FillRect(hdc, rect, brush);
    if (!rect || !BrushColor(brush, &color)) return 0;
    // The area is already clipped and the colours are copied into the blank cell, so later changes
    // to the context do not alter the pending erase.
    DeferErase(hdc, dc->hwnd, CellsOfRect(*dc, *rect),
               qsys::display::Cell{U' ', dc->textColor, color, qsys::display::AttrNone});
    return 1;
}
