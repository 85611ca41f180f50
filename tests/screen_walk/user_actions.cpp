/*
 * Plays one random user step at a time against the program in the terminal. Each call to act reads
 * the screen text, tells from a phrase on it which dialog is up, and hands over to the method for
 * that situation, or to anywhere when no phrase matches. That method draws an action, writes its
 * key or mouse bytes or resizes the terminal, and returns a short description for the walk's log.
 * The choice rests on what the terminal shows now, so the caller must let the program settle
 * between calls.
 */
#include "user_actions.h"

#include <iterator>

namespace qtest {

namespace {

struct Key {
    const char* bytes;
    const char* name;
};

// The keys of the main window and of its menus.
constexpr Key kMainKeys[] = {
    {"\x1b[A", "Up"},           {"\x1b[B", "Down"},        {"\x1b[C", "Right"},     {"\x1b[D", "Left"},
    {"\x1b[5~", "PageUp"},      {"\x1b[6~", "PageDown"},   {"\x1b[H", "Home"},      {"\x1b[F", "End"},
    {"\x1b[1;5H", "Ctrl+Home"}, {"\x1b[1;5F", "Ctrl+End"}, {"\x1b[21~", "F10"},     {"\x1bOR", "F3"},
    {"\x1b" "f", "Alt+F"},      {"\x1bs", "Alt+S"},        {"\x1bh", "Alt+H"},      {"\x1b ", "Alt+Space"},
    {"\x1b[1;3S", "Alt+F4"},    {"\r", "Enter"},           {"\x1b", "Esc"},         {"\t", "Tab"},
    {"\x7f", "Backspace"},      {"g", "g"},                {"5", "5"},              {"a", "a"},
    {"x", "x"},                 {"f", "f"},                {"n", "n"},              {"c", "c"},
};

// Keys for any dialog; the mnemonics of the one open are added.
constexpr Key kDialogKeys[] = {
    {"\t", "Tab"},       {"\x1b[Z", "Shift+Tab"}, {" ", "Space"},        {"\r", "Enter"},
    {"\x1b", "Esc"},     {"\x1b[A", "Up"},        {"\x1b[B", "Down"},    {"\x1b[D", "Left"},
    {"\x1b[C", "Right"}, {"\x7f", "Backspace"},   {"\x1b[1;3S", "Alt+F4"}, {"\x1b[H", "Home"},
    {"\x1b[F", "End"},   {"\x1b[3~", "Delete"},
};

// Each is sent in one write, so its characters arrive as a burst. Read as hex, 10000 is 65536, the
// first offset past the end of the walk's file.
constexpr const char* kTyped[] = {"0", "f", "ff", "1a2", "ffff", "a b", "zz", "10000", "7", "Quil", "x1"};

struct Size {
    int cols, rows;
};
// At least two sizes must differ, or the redraw loop in resize would never end.
constexpr Size kSizes[] = {{80, 24}, {100, 30}, {132, 43}, {40, 12}};

// An SGR mouse report, which counts cells from 1: a left press at 0,0 is ESC [<0;1;1M, and its
// release ends in m. Code 32 is a move with the left button held, 64 and 65 are the wheel.
std::string Mouse(int code, int x, int y, bool press) {
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(x + 1) + ";" + std::to_string(y + 1) +
           (press ? "M" : "m");
}

// The column where text begins on row y, or -1.
int ColumnOf(const PtyTerminal& term, int y, const std::string& text) {
    for (int x = 0; x < term.cols(); ++x) {
        // Built cell by cell, since a cell may hold several bytes: the result is a screen column,
        // not a byte offset. A run cut short by the right edge cannot match.
        std::string run;
        for (int i = x; i < term.cols() && run.size() < text.size(); ++i) run += term.cellAt(i, y).text;
        if (run == text) return x;
    }
    return -1;
}

std::string At(int x, int y) { return " at " + std::to_string(x) + "," + std::to_string(y); }

}  // namespace

std::string UserActions::send(PtyTerminal& term, const std::string& bytes, const std::string& name) {
    term.write(bytes);
    return name;
}

std::string UserActions::resize(PtyTerminal& term) {
    // Another size than now: the same one would not be a resize at all.
    Size size = kSizes[pick(static_cast<int>(std::size(kSizes)))];
    while (size.cols == term.cols() && size.rows == term.rows()) size = kSizes[pick(static_cast<int>(std::size(kSizes)))];
    term.resize(size.cols, size.rows);
    return "resize to " + std::to_string(size.cols) + "x" + std::to_string(size.rows);
}

// Press, moves and release go out in one write, so no drag leaves the button held for the next
// action.
std::string UserActions::drag(PtyTerminal& term, int x, int y, int toX, int toY) {
    std::string bytes = Mouse(0, x, y, true);
    int steps = 1 + pick(4);
    // Multiplying before dividing makes the last move land exactly on the target: from 10 to 20 in
    // 4 steps gives 12, 15, 17, 20.
    for (int i = 1; i <= steps; ++i)
        bytes += Mouse(32, x + (toX - x) * i / steps, y + (toY - y) * i / steps, true);
    bytes += Mouse(0, toX, toY, false);
    term.write(bytes);
    return "drag" + At(x, y) + " to " + std::to_string(toX) + "," + std::to_string(toY);
}

// Clicks, wheel turns and drags, many of them on the scroll bars and the
// captions.
std::string UserActions::mouse(PtyTerminal& term) {
    const int w = term.cols(), h = term.rows();
    int x = pick(w), y = pick(h);
    switch (pick(8)) {
    case 0:   // the vertical scroll bar
        x = w - 1;
        break;
    case 1:   // the horizontal one
        y = h - 1;
        break;
    case 2:   // a caption
        // A row counts as a caption when its background matches the top row's. The last row to win
        // its chance draw is taken; if none wins, y stays random.
        for (int row = 0; row < h; ++row)
            if (term.cellAt(x, row).bg == term.cellAt(w / 2, 0).bg && chance(30)) y = row;
        break;
    default:
        break;
    }
    switch (pick(6)) {
    case 0:
        term.write(Mouse(64, x, y, true));
        return "wheel up" + At(x, y);
    case 1:
        term.write(Mouse(65, x, y, true));
        return "wheel down" + At(x, y);
    case 2:
    case 3: {   // along the bar or anywhere
        // A drag begun in the last column or row stays in it, as on a scroll bar. From the corner
        // it goes nowhere: press, moves and release on one cell.
        int toX = x == w - 1 ? x : pick(w), toY = y == h - 1 ? y : pick(h);
        return drag(term, x, y, toX, toY);
    }
    default:
        term.click(x, y);
        return "click" + At(x, y);
    }
}

std::string UserActions::anywhere(PtyTerminal& term) {
    // One draw is split into bands: 5 in 100 resize, 25 use the mouse, and so on down to the plain
    // keys.
    int what = pick(100);
    if (what < 5) return resize(term);
    if (what < 30) return mouse(term);
    if (what < 36) {   // the mode lamp on the menu bar, when it is shown
        for (const char* lamp : {"VIEW", "EDIT"}) {
            int col = ColumnOf(term, 1, lamp);
            if (col >= 0) {
                term.click(col, 1);
                return "click the lamp" + At(col, 1);
            }
        }
    }
    // Also reached by draws of 30 to 35 when no lamp was found. The literal below is split because
    // f is a hex digit and would be read as part of the \x1b escape.
    if (what < 44) {
        // A dialog of the program, through its menu.
        if (chance(50)) return send(term, "\x1b" "fg", "Go to offset");
        return send(term, "\x1bsf", "Find");
    }
    const Key& key = kMainKeys[pick(static_cast<int>(std::size(kMainKeys)))];
    return send(term, key.bytes, key.name);
}

std::string UserActions::inDialog(PtyTerminal& term, const std::string& mnemonics) {
    int what = pick(100);
    if (what < 4) return resize(term);
    if (what < 22) return mouse(term);
    if (what < 35) {
        const char* text = kTyped[pick(static_cast<int>(std::size(kTyped)))];
        return send(term, text, std::string("type ") + text);
    }
    // With no mnemonics there is nothing to pick from, so draws of 35 to 49 fall through to
    // Alt+Space, Close.
    if (what < 50 && !mnemonics.empty()) {
        char letter = mnemonics[pick(static_cast<int>(mnemonics.size()))];
        return send(term, std::string("\x1b") + letter, std::string("Alt+") + letter);
    }
    if (what < 54) return send(term, "\x1b c", "Alt+Space, Close");
    if (what < 64) {
        // One of the buttons, by its label (Ok and Cancel close the dialog).
        static const char* const kButtons[] = {"Ok", "Cancel", "Find Next", "Find", "OK"};
        const char* label = kButtons[pick(static_cast<int>(std::size(kButtons)))];
        // Rows 0 and 1, the caption and the menu bar, are skipped. The first match counts, even
        // inside a longer text: "Find" is also found in "Find Next". A label not on the screen
        // falls through to a dialog key.
        for (int y = 2; y < term.rows(); ++y) {
            int col = ColumnOf(term, y, label);
            if (col >= 0) {
                term.click(col, y);
                return std::string("click ") + label;
            }
        }
    }
    const Key& key = kDialogKeys[pick(static_cast<int>(std::size(kDialogKeys)))];
    return send(term, key.bytes, key.name);
}

// Anything but the answer that quits.
std::string UserActions::inQuitQuestion(PtyTerminal& term) {
    // Enter and Space are left out, as Tab may have moved the focus to the button that quits. If
    // Cancel is not found, the draw falls through to Tab.
    int what = pick(100);
    if (what < 10) return resize(term);
    if (what < 30) {
        for (int y = 0; y < term.rows(); ++y) {
            int col = ColumnOf(term, y, "Cancel");
            if (col >= 0) {
                term.click(col + 2, y);
                return "click Cancel";
            }
        }
    }
    if (what < 45) return send(term, "\t", "Tab");
    if (what < 60) return send(term, "\x1b[1;3S", "Alt+F4");
    return send(term, "\x1b", "Esc");
}

// Nothing that would open a file: the walk edits its own file only.
std::string UserActions::inOpenDialog(PtyTerminal& term) {
    // Enter is never sent here, so a name typed or selected is not accepted; nearly half the draws
    // close the dialog.
    int what = pick(100);
    if (what < 10) return resize(term);
    if (what < 25) return send(term, "\t", "Tab");
    if (what < 40) return send(term, "\x1b[B", "Down");
    if (what < 50) return send(term, "\x1b[A", "Up");
    if (what < 55) return send(term, "ab", "type ab");
    return send(term, "\x1b[1;3S", "Alt+F4");
}

std::string UserActions::act(PtyTerminal& term) {
    std::string screen = term.screenText();
    // The first match wins. The quit question is tested first, so that its restricted set of
    // actions applies even if text of another dialog is still visible.
    if (screen.find("Are you sure") != std::string::npos) return inQuitQuestion(term);
    if (screen.find("Directories") != std::string::npos) return inOpenDialog(term);
    if (screen.find("Match uppercase") != std::string::npos) return inDialog(term, "fnhtsm");
    if (screen.find("DEC") != std::string::npos) return inDialog(term, "ohdc");
    if (screen.find("Do you want to") != std::string::npos) return inDialog(term, "");
    return anywhere(term);
}

}  // namespace qtest
