// ICON: a white page of hex digits with a turned-down corner above the word
// QUILLON, 32 x 32 pixels, with an 8 x 3 form for the terminal.
#include "resources/program_resources.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kNavy = RGB(0, 0, 128);
// Darker than the kGrey of resources/bitmaps.cpp, which is 192; each lives in its own file's
// unnamed namespace, so the two do not clash.
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kTeal = RGB(0, 128, 128);

// One header string, 6 palette strings, then 32 rows of 32 characters. The blank is a palette
// entry too, None, so blanks in a row are transparent pixels and must be counted. The fold grows
// by one dark grey pixel a row, from 1 to 6, and the page's right edge moves out with it.
const char* const kIconXpm[] = {
    "32 32 6 1",
    "  c None",
    "# c #000000",
    "b c #000080",
    "d c #808080",
    "t c #008080",
    "w c #FFFFFF",
    "                                ",
    "     ################           ",
    "     #wwwwwwwwwwwwwwd#          ",
    "     #wwwwwwwwwwwwwwdd#         ",
    "     #wbwbwbbbwwwwwwddd#        ",
    "     #wbwbwbwwwwwwwwdddd#       ",
    "     #wbbbwbbwwwwwwwddddd#      ",
    "     #wwwbwbwwwwwwwwdddddd#     ",
    "     #wwwbwbwwwwwwwwwwwwww#     ",
    "     #wwwwwwwwwwwwwwwwwwww#     ",
    "     #wbbbwbbbwbbbwwbwwwww#     ",
    "     #wbwbwbwbwbwwwbbwwwww#     ",
    "     #wbwbwbbbwbbwwwbwwwww#     ",
    "     #wbwbwwwbwbwwwwbwwwww#     ",
    "     #wbbbwbbbwbbbwbbbwwww#     ",
    "     #wwwwwwwwwwwwwwwwwwww#     ",
    "     #wbbbwbbbwwbwwbbbwwww#     ",
    "     #wbwwwwwbwbwbwwwbwwww#     ",
    "     #wbwwwwbbwbbbwwbwwwww#     ",
    "     #wbwwwwwbwbwbwwbwwwww#     ",
    "     #wbbbwbbbwbwbwwbwwwww#     ",
    "     #wwwwwwwwwwwwwwwwwwww#     ",
    "     ######################     ",
    "                                ",
    "                                ",
    "  ttt t t ttt t   t   ttt t t   ",
    "  t t t t  t  t   t   t t ttt   ",
    "  t t t t  t  t   t   t t ttt   ",
    "  ttt t t  t  t   t   t t ttt   ",
    "    t ttt ttt ttt ttt ttt t t   ",
    "                                ",
    "                                ",
};

// Stored row by row, so row r starts at cell 8 * r: the fold is cell 6 and the word starts at cell
// 16. Teal fills the cells outside the page, where the pixel form is transparent, so the word is
// white here instead of teal.
const TextFormCell kIconCells[8 * 3] = {
    {U'4', kNavy, kWhite}, {U'F', kNavy, kWhite}, {U' ', kNavy, kWhite}, {U'2', kNavy, kWhite},
    {U'A', kNavy, kWhite}, {U' ', kNavy, kWhite}, {U'\u25E3', kGrey, kTeal}, {U' ', kWhite, kTeal},
    {U'0', kNavy, kWhite}, {U'9', kNavy, kWhite}, {U' ', kNavy, kWhite}, {U'E', kNavy, kWhite},
    {U'1', kNavy, kWhite}, {U' ', kNavy, kWhite}, {U' ', kNavy, kWhite}, {U' ', kWhite, kTeal},
    {U'Q', kWhite, kTeal}, {U'U', kWhite, kTeal}, {U'I', kWhite, kTeal}, {U'L', kWhite, kTeal},
    {U'L', kWhite, kTeal}, {U'O', kWhite, kTeal}, {U'N', kWhite, kTeal}, {U' ', kWhite, kTeal},
};

}  // namespace

// The count comes to 1 + 6 + 32 = 39 strings; 8 and 3 must match the size of kIconCells.
const ImageTemplate IconTemplate = {kIconXpm, sizeof kIconXpm / sizeof kIconXpm[0], kIconCells, 8, 3};
