#!/usr/bin/env python3
"""Writes system/gdi/cell_width_table.h: the code points from U+00A0 on
that a terminal does not show in exactly one cell (wide, zero-width,
unassigned, surrogates), as ranges, from the C library's wcwidth in the
C.UTF-8 locale.  Run it again when the C library's Unicode data is newer."""
import ctypes
import ctypes.util
import sys

libc = ctypes.CDLL(ctypes.util.find_library("c"))
libc.setlocale.restype = ctypes.c_char_p
if not libc.setlocale(6, b"C.UTF-8"):   # LC_ALL
    sys.exit("no C.UTF-8 locale")
libc.wcwidth.argtypes = [ctypes.c_wchar]

ranges, start = [], None
for cp in range(0xA0, 0x110000):
    one = not 0xD800 <= cp <= 0xDFFF and libc.wcwidth(chr(cp)) == 1
    if not one and start is None:
        start = cp
    elif one and start is not None:
        ranges.append((start, cp - 1))
        start = None
if start is not None:
    ranges.append((start, 0x10FFFF))

lines = ["// Made by tools/cell-width-table.py from the C library's wcwidth: the",
         "// code points from U+00A0 on that a terminal does not show in exactly",
         "// one cell, as sorted ranges.  Do not edit; run the script again.",
         "#pragma once", "", "namespace qsys::gdi {", "",
         "struct CellWidthRange {", "    char32_t first, last;", "};", "",
         "constexpr CellWidthRange kNotOneCell[] = {"]
row = []
for first, last in ranges:
    row.append("{0x%04X, 0x%04X}," % (first, last))
    if len(row) == 5:
        lines.append("    " + " ".join(row))
        row = []
if row:
    lines.append("    " + " ".join(row))
lines += ["};", "", "}  // namespace qsys::gdi", ""]
open(sys.argv[1] if len(sys.argv) > 1 else "system/gdi/cell_width_table.h", "w").write("\n".join(lines))
