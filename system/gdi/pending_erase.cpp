// The one erase that can wait: its rectangle, its blank cell and the rows
// not yet filled.
#include "pending_erase.h"

#include <algorithm>
#include <vector>

#include "gdi_objects.h"

namespace qsys::gdi {
namespace {

struct PendingErase {
    HDC hdc = nullptr;   // null: nothing pending
    HWND owner = nullptr;
    user::CellRect area;
    display::Cell blank;
    std::vector<uint8_t> rowPending;   // by row - area.top; keeps its room
    int rowsLeft = 0;
};

PendingErase& Pending() {
    static PendingErase pending;
    return pending;
}

void FillRowExcept(PendingErase& p, int row, int keepLeft, int keepRight) {
    uint8_t& pending = p.rowPending[static_cast<size_t>(row - p.area.top)];
    if (!pending) return;
    pending = 0;
    FillOwnedCells(row, p.area.left, std::min(p.area.right, keepLeft), p.owner, p.blank);
    FillOwnedCells(row, std::max(p.area.left, keepRight), p.area.right, p.owner, p.blank);
    if (--p.rowsLeft == 0) p.hdc = nullptr;
}

}  // namespace

void DeferErase(HDC hdc, HWND owner, const user::CellRect& area, const display::Cell& blank) {
    SettlePendingErase();
    if (area.empty()) return;
    // The owners as they are now; a change of windows settles the erase
    // before the map changes.
    if (owner) user::WindowAtCell(area.left, area.top);
    PendingErase& p = Pending();
    p.hdc = hdc;
    p.owner = owner;
    p.area = area;
    p.blank = blank;
    p.rowPending.assign(static_cast<size_t>(area.height()), 1);
    p.rowsLeft = area.height();
}

void SettleEraseOfOthers(HDC hdc) {
    if (Pending().hdc && Pending().hdc != hdc) SettlePendingErase();
}

void SettleEraseRow(HDC hdc, int row, int keepLeft, int keepRight) {
    PendingErase& p = Pending();
    if (!p.hdc || p.hdc != hdc || row < p.area.top || row >= p.area.bottom) return;
    FillRowExcept(p, row, keepLeft, keepRight);
}

void SettlePendingErase() {
    PendingErase& p = Pending();
    for (int row = p.area.top; p.hdc && row < p.area.bottom; ++row) FillRowExcept(p, row, 0, 0);
}

}  // namespace qsys::gdi
