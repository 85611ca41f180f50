// The dialog templates SEARCH, OFFSET, LOADFILE, SELECT, COPYAS, FILL and REPLACE, in dialog units.
#include "resources/dialog_templates.h"

namespace {

constexpr DWORD kModalStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Without ES_WANTRETURN, Enter in such a field presses the default button instead of starting a
// new line. WS_GROUP makes the field end whatever radio group stands before it.
constexpr DWORD kMultiLineField =
    WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_TABSTOP | WS_GROUP;
// LBS_SORT places strings by their text, so an entry's index can't be taken from the order of
// adding. LBS_DISABLENOSCROLL keeps the scroll bar visible, greyed, when the entries fit.
constexpr DWORD kFileList =
    WS_BORDER | WS_VSCROLL | LBS_DISABLENOSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS;

// Array order is the Tab order, whatever the positions say: after Cancel, Tab goes up to the radio
// buttons. The group opened by field 101 runs to the end of the table, so another auto radio
// button added here would join the Hex bytes and Text choice. Esc arrives as IDCANCEL (2), not as
// the Cancel button's 106.
const DialogItemTemplate kSearchItems[] = {
    {"STATIC", "Search for:", 100, 2, 9, 35, 18, SS_LEFT},
    {"EDIT", "", 101, 42, 11, 181, 14, kMultiLineField},
    {"BUTTON", "&Find", 104, 185, 29, 42, 19, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Find &Next", 105, 185, 56, 48, 20, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "&Count", 109, 146, 83, 36, 20, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Cancel", 106, 196, 83, 32, 20, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "&Hex bytes", 102, 13, 40, 48, 12, BS_AUTORADIOBUTTON | WS_TABSTOP},
    {"BUTTON", "&Text", 103, 109, 40, 30, 12, BS_AUTORADIOBUTTON | WS_TABSTOP},
    {"BUTTON", "&Search entire file", 107, 12, 63, 84, 13, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", "&Match uppercase", 108, 110, 65, 72, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
};

// The field comes first so that it is the first Tab stop. Ids have meaning only within their own
// dialog: 105 is Ok here but Find Next in the search dialog.
const DialogItemTemplate kOffsetItems[] = {
    {"EDIT", "", 101, 42, 11, 76, 14, kMultiLineField},
    {"BUTTON", "&Ok", 105, 18, 56, 24, 20, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"STATIC", "New position:", 100, 2, 9, 35, 18, SS_LEFT},
    {"BUTTON", "Cancel", 106, 57, 56, 32, 20, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "&HEX", 102, 13, 40, 30, 12, BS_AUTORADIOBUTTON | WS_TABSTOP},
    {"BUTTON", "&DEC", 103, 53, 40, 30, 12, BS_AUTORADIOBUTTON | WS_TABSTOP},
    {"BUTTON", "O&CT", 104, 93, 40, 30, 12, BS_AUTORADIOBUTTON | WS_TABSTOP},
};

// Ids 1 and 2, which Windows names IDOK and IDCANCEL, belong here to the name field and a list
// box, while the buttons are 7 and 8; a WM_COMMAND handler has to tell them apart. SS_NOPREFIX
// shows an ampersand in item 5's text as it is instead of underlining the next letter. The combo
// box height of 48 includes its dropped list.
const DialogItemTemplate kLoadFileItems[] = {
    {"STATIC", "File &Name:", 1090, 4, 4, 125, 10, SS_LEFT},
    {"EDIT", "", 1, 4, 13, 125, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_OEMCONVERT},
    {"STATIC", "&Directories:", -1, 137, 4, 95, 9, SS_LEFT},
    {"STATIC", "", 5, 137, 16, 95, 9, SS_LEFT | SS_NOPREFIX},
    {"STATIC", "Dri&ves:", 1091, 137, 103, 95, 9, SS_LEFT},
    {"BUTTON", "OK", 7, 238, 7, 54, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Cancel", 8, 238, 23, 54, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"LISTBOX", "", 2, 5, 33, 124, 53, kFileList},
    {"LISTBOX", "", 6, 137, 33, 94, 62, kFileList},
    {"COMBOBOX", "", 4, 139, 113, 55, 48,
     CBS_DROPDOWNLIST | WS_VSCROLL | CBS_DISABLENOSCROLL | WS_TABSTOP | CBS_SORT | CBS_HASSTRINGS},
    {"BUTTON", "Show &hidden files", 10, 7, 91, 80, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
};

// WS_GROUP keeps the two choices apart: End and Length end at field 104, and HEX, DEC and OCT end
// at Ok. Picking DEC therefore clears HEX but leaves End alone. Moving a row across such a border
// changes which buttons exclude each other.
const DialogItemTemplate kSelectItems[] = {
    {"STATIC", "&Start:", 100, 6, 10, 34, 10, SS_LEFT},
    {"EDIT", "", 101, 44, 8, 110, 14, kMultiLineField},
    {"BUTTON", "&End:", 102, 2, 26, 40, 12, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", "&Length:", 103, 2, 38, 40, 12, BS_AUTORADIOBUTTON},
    {"EDIT", "", 104, 44, 26, 110, 14, kMultiLineField},
    {"BUTTON", "&HEX", 105, 13, 54, 30, 12, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", "&DEC", 106, 53, 54, 30, 12, BS_AUTORADIOBUTTON},
    {"BUTTON", "O&CT", 107, 93, 54, 30, 12, BS_AUTORADIOBUTTON},
    {"BUTTON", "&Ok", 108, 36, 70, 24, 20, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", "Cancel", 109, 96, 70, 32, 20, BS_PUSHBUTTON | WS_TABSTOP},
};

// The samples show the bytes de ad be ef in the first, second and fourth rows. In Base64 the first
// three bytes give 3q2+ and the last one gives 7w, padded with two equal signs.
const DialogItemTemplate kCopyAsItems[] = {
    {"BUTTON", "&Hex pairs    de ad be ef", 101, 8, 8, 120, 12, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", "&Plain hex    deadbeef", 102, 8, 20, 120, 12, BS_AUTORADIOBUTTON},
    {"BUTTON", "&C array      { 0xde, 0xad }", 103, 8, 32, 120, 12, BS_AUTORADIOBUTTON},
    {"BUTTON", "&Base64       3q2+7w==", 104, 8, 44, 120, 12, BS_AUTORADIOBUTTON},
    {"BUTTON", "&Text         ab\\x00", 105, 8, 56, 120, 12, BS_AUTORADIOBUTTON},
    {"BUTTON", "&Ok", 106, 36, 74, 24, 20, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", "Cancel", 107, 96, 74, 32, 20, BS_PUSHBUTTON | WS_TABSTOP},
};

// The label has to stay directly before its field: a static control can't take the focus, so Alt+W
// passes it on to field 101.
const DialogItemTemplate kFillItems[] = {
    {"STATIC", "Fill &with:", 100, 2, 9, 38, 10, SS_LEFT},
    {"EDIT", "", 101, 42, 11, 150, 14, kMultiLineField},
    {"BUTTON", "&Hex bytes", 102, 13, 30, 48, 12, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", "&Text", 103, 109, 30, 30, 12, BS_AUTORADIOBUTTON},
    {"BUTTON", "&Ok", 104, 52, 46, 24, 20, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", "Cancel", 105, 112, 46, 32, 20, BS_PUSHBUTTON | WS_TABSTOP},
};

// Both labels stand just before their fields for the sake of Alt+W and Alt+I. The second label
// marks its i because the first already uses W.
const DialogItemTemplate kReplaceItems[] = {
    {"STATIC", "Find &what:", 100, 2, 9, 50, 10, SS_LEFT},
    {"EDIT", "", 101, 54, 11, 150, 14, kMultiLineField},
    {"STATIC", "Replace w&ith:", 102, 2, 25, 50, 10, SS_LEFT},
    {"EDIT", "", 103, 54, 27, 150, 14, kMultiLineField},
    {"BUTTON", "&Hex bytes", 104, 13, 42, 48, 12, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", "&Text", 105, 109, 42, 30, 12, BS_AUTORADIOBUTTON},
    {"BUTTON", "&Replace", 106, 20, 60, 40, 20, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", "Replace &All", 107, 80, 60, 56, 20, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Cancel", 108, 156, 60, 32, 20, BS_PUSHBUTTON | WS_TABSTOP},
};

// N is deduced from the array itself, so a template's item count follows when rows are added or
// removed. A plain pointer would not compile here.
template <typename T, int N>
constexpr int CountOf(const T (&)[N]) { return N; }

}  // namespace

// Position and size come before the caption, in dialog units; items are placed relative to the
// dialog. A width of 237 leaves 4 units beside Find Next, which ends at 185 + 48 = 233.
const DialogTemplate SearchDialogTemplate = {
    kModalStyle, 20, 36, 237, 108, "Search", nullptr, 0, kSearchItems, CountOf(kSearchItems)};

const DialogTemplate OffsetDialogTemplate = {
    kModalStyle, 20, 36, 160, 85, "Go to:", nullptr, 0, kOffsetItems, CountOf(kOffsetItems)};

// DS_SETFONT goes together with the font name and size; the other templates leave out the flag and
// give null and 0. Dialog units scale with the font, so another font or size here resizes the
// whole dialog.
const DialogTemplate LoadFileDialogTemplate = {
    kModalStyle | DS_SETFONT, 5, 31, 304, 134, "Open file", "Helv", 8,
    kLoadFileItems, CountOf(kLoadFileItems)};

const DialogTemplate SelectDialogTemplate = {
    kModalStyle, 20, 36, 164, 96, "Select range", nullptr, 0, kSelectItems, CountOf(kSelectItems)};

const DialogTemplate CopyAsDialogTemplate = {
    kModalStyle, 20, 36, 164, 100, "Copy as", nullptr, 0, kCopyAsItems, CountOf(kCopyAsItems)};

const DialogTemplate FillDialogTemplate = {
    kModalStyle, 20, 36, 200, 74, "Fill", nullptr, 0, kFillItems, CountOf(kFillItems)};

// The fields end at 54 + 150 = 204 and the buttons at 60 + 20 = 80, which bounds how far 212 by 88
// can shrink.
const DialogTemplate ReplaceDialogTemplate = {
    kModalStyle, 20, 36, 212, 88, "Replace", nullptr, 0, kReplaceItems, CountOf(kReplaceItems)};
