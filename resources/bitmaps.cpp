// BITVIEW and BITEDIT: the View mode item of the menu bar, 64 x 20 pixels
// drawn like a grey button face, with an 8-cell form for the terminal.
#include "resources/program_resources.h"

namespace {

// These colours also stand in the pixel palettes in hex, 192 being C0 and 128 being 80; a shade
// changed in one place only makes the two forms differ.
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// RGB puts red in the low byte, so this is 0x0000FF as a number, though the palette spells the
// same red #FF0000.
constexpr COLORREF kRed = RGB(255, 0, 0);

// XPM text: the first string gives width 64, height 20, 4 colours and 1 character per pixel, so 4
// palette strings and 20 rows of exactly 64 characters must follow. White along the top and left
// and dark grey along the right and bottom make the face look raised.
const char* const kViewXpm[] = {
    "64 20 4 1",
    "# c #000000",
    ". c #C0C0C0",
    "d c #808080",
    "w c #FFFFFF",
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwd",
    "w..............................................................d",
    "w..............................................................d",
    "w..............................................................d",
    "w..........#...................................................d",
    "w.......###d###................................................d",
    "w......#ddddddd#........#...#.#####.#####.#...#................d",
    "w.....#dd.dddddd#.......#...#...#...#.....#...#................d",
    "w.....#dd.dddddd#.......#...#...#...#.....#...#................d",
    "w.....#ddddddddd#.......#...#...#...####..#.#.#................d",
    "w....#ddddddddddd#.......#.#....#...#.....#.#.#................d",
    "w.....#ddddddddd#........#.#....#...#.....##.##................d",
    "w.....#ddddddddd#.........#...#####.#####.#...#................d",
    "w.....#ddddddddd#..............................................d",
    "w......#ddddddd#...............................................d",
    "w.......###d###................................................d",
    "w..........#...................................................d",
    "w..............................................................d",
    "w..............................................................d",
    "wddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
};

// Six colours here, so six palette strings come before the rows. Bevel, lamp outline and the left
// edge of the word, column 24 counted from 0, match kViewXpm, so swapping the pictures changes
// only the lamp's fill and the letters.
const char* const kEditXpm[] = {
    "64 20 6 1",
    "# c #000000",
    ". c #C0C0C0",
    "d c #808080",
    "o c #FF8080",
    "r c #FF0000",
    "w c #FFFFFF",
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwd",
    "w..............................................................d",
    "w..............................................................d",
    "w..............................................................d",
    "w..........#...................................................d",
    "w.......###r###................................................d",
    "w......#rrrrrrr#........#####.####..#####.#####................d",
    "w.....#rroorrrrr#.......#.....#...#...#.....#..................d",
    "w.....#rrorrrrrr#.......#.....#...#...#.....#..................d",
    "w.....#rrrrrrrrr#.......####..#...#...#.....#..................d",
    "w....#rrrrrrrrrrr#......#.....#...#...#.....#..................d",
    "w.....#rrrrrrrrr#.......#.....#...#...#.....#..................d",
    "w.....#rrrrrrrrr#.......#####.####..#####...#..................d",
    "w.....#rrrrrrrrr#..............................................d",
    "w......#rrrrrrr#...............................................d",
    "w.......###r###................................................d",
    "w..........#...................................................d",
    "w..............................................................d",
    "w..............................................................d",
    "wddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
};

// An unlit grey lamp and VIEW; a lit red lamp and EDIT.
const TextFormCell kViewCells[8] = {
    {U' ', kBlack, kGrey}, {U'\u25CF', kDarkGrey, kGrey}, {U' ', kBlack, kGrey}, {U'V', kBlack, kGrey},
    {U'I', kBlack, kGrey}, {U'E', kBlack, kGrey},          {U'W', kBlack, kGrey}, {U' ', kBlack, kGrey},
};
// The letters take cells 3 to 6, as in kViewCells, so the word stays in place when one form
// replaces the other.
const TextFormCell kEditCells[8] = {
    {U' ', kBlack, kGrey}, {U'\u25CF', kRed, kGrey}, {U' ', kBlack, kGrey}, {U'E', kBlack, kGrey},
    {U'D', kBlack, kGrey}, {U'I', kBlack, kGrey},     {U'T', kBlack, kGrey}, {U' ', kBlack, kGrey},
};

}  // namespace

// The division counts strings, 1 + 4 + 20 = 25, and works only while kViewXpm is an array; a
// pointer would give a wrong count. The 8 and 1 are written by hand and must multiply to the
// number of cells.
const ImageTemplate ViewBitmapTemplate = {kViewXpm, sizeof kViewXpm / sizeof kViewXpm[0], kViewCells, 8, 1};
// Two more palette strings make this count 27.
const ImageTemplate EditBitmapTemplate = {kEditXpm, sizeof kEditXpm / sizeof kEditXpm[0], kEditCells, 8, 1};
