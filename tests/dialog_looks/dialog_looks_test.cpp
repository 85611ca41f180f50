// How the program's dialogs look in cells, for terminals of each colour
// depth and set of attributes (as terminfo describes xterm, vt100 and the
// Linux console): labels that fit are not wrapped, push buttons are one row
// in brackets, fields stand apart from the dialog's face, greyed controls
// from enabled ones, and the focus is marked.
#include "integration_search/ui_driver.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "display/terminal_caps.h"
#include "display/terminal_colors.h"

namespace {

namespace display = qsys::display;
using display::Cell;
using display::ColorDepth;

struct TerminalKind {
    const char* name;
    const char* term;                   // its terminfo description gives the attributes
    std::optional<ColorDepth> depth;    // and the colours, unless this says otherwise
};

void PrintTo(const TerminalKind& kind, std::ostream* out) { *out << kind.name; }

// What a terminal can show, from terminfo.
struct Capabilities {
    ColorDepth depth;
    uint8_t attributes;
};

Capabilities CapabilitiesOf(const TerminalKind& kind) {
    const char* saved = std::getenv("TERM");
    std::string before = saved ? saved : "";
    setenv("TERM", kind.term, 1);
    display::TerminalDescription description;
    EXPECT_EQ(display::DescribeTerminal(STDOUT_FILENO, true, description), display::TerminalLookup::Ok) << kind.term;
    if (saved) setenv("TERM", before.c_str(), 1);
    else unsetenv("TERM");
    const display::TerminalFeatures& f = description.features;
    uint8_t attributes = static_cast<uint8_t>((f.bold ? display::AttrBold : 0) | (f.underline ? display::AttrUnderline : 0) |
                                              (f.dim ? display::AttrDim : 0) | (f.reverse ? display::AttrReverse : 0));
    return {kind.depth.value_or(f.depth), attributes};
}

// A cell as the terminal shows it: the colours it can send, the attributes
// it has, light on dark by reverse video where it has no colours.
struct Shown {
    char32_t ch;
    int fg, bg;
    uint8_t attr;
    bool operator==(const Shown&) const = default;
};

Shown Show(const Cell& c, const Capabilities& caps) {
    uint8_t attr = c.attr & caps.attributes;
    if (caps.depth == ColorDepth::None) {
        if ((caps.attributes & display::AttrReverse) && display::colorLightness(c.bg) < display::colorLightness(c.fg))
            attr ^= display::AttrReverse;
        return {c.ch, -1, -1, attr};
    }
    bool bright = false;
    int fg = display::terminalColor(c.fg, caps.depth, &bright);
    if (bright) attr |= caps.attributes & display::AttrBold;
    return {c.ch, fg, display::terminalColor(c.bg, caps.depth), attr};
}

class DialogLooks : public testing::TestWithParam<TerminalKind> {
protected:
    // One directory for every test: the first program run takes it as the
    // current directory, which the Open dialog lists, for the whole process.
    static void SetUpTestSuite() {
        dir_ = new ui::TempDir;
        for (const char* name : {"a.bin", "b.bin"}) dir_->Write(name, "x");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        caps_ = CapabilitiesOf(GetParam());
        char here[PATH_MAX];
        ASSERT_TRUE(getcwd(here, sizeof here));
        home_ = here;
        ASSERT_EQ(chdir(dir_->path().c_str()), 0);
        ui_ = std::make_unique<ui::Session>(std::vector<std::string>{"quillon", dir_->path() + "/a.bin"}, 100, 30);
        ui_->driver().setColorDepth(caps_.depth);
        ui_->driver().setAttributes(caps_.attributes);
    }
    void TearDown() override {
        ui_.reset();
        ASSERT_EQ(chdir(home_.c_str()), 0);
    }
    Cell At(int x, int y) { return ui_->driver().screen().at(x, y); }
    Shown Look(int x, int y) { return Show(At(x, y), caps_); }
    // How a cell is drawn, whatever its character.
    Shown Paint(int x, int y) {
        Shown s = Look(x, y);
        s.ch = 0;
        return s;
    }
    // The looks of a run of cells, characters included.
    std::vector<Shown> Looks(int x, int y, int n) {
        std::vector<Shown> out;
        for (int i = 0; i < n; ++i) out.push_back(Look(x + i, y));
        return out;
    }
    ui::Spot Where(const std::string& text, int fromRow = 2) {
        auto spot = ui::Find(ui_->driver(), text, fromRow);
        EXPECT_TRUE(spot) << '"' << text << "\" in\n" << ui::Screen(ui_->driver());
        return spot.value_or(ui::Spot{0, 0});
    }
    std::string Screen() { return ui::Screen(ui_->driver()); }
    const char* Name() { return GetParam().name; }

    // A push button: its label on one row, inside brackets at its two ends
    // (none for a greyed one where nothing else would show it greyed), the
    // rows above and below it the dialog's face.
    // (firstRow: the button is on the dialog's first row, under its caption.)
    void ExpectPushButton(const std::string& label, bool greyed = false, bool firstRow = false) {
        ui::Spot at = Where(label);
        int left = at.x - 1, right = at.x + static_cast<int>(label.size());
        while (left > 0 && At(left, at.y).ch == U' ' && At(left, at.y).bg == At(at.x, at.y).bg) --left;
        while (right < 99 && At(right, at.y).ch == U' ' && At(right, at.y).bg == At(at.x, at.y).bg) ++right;
        bool bracketless = greyed && caps_.depth == ColorDepth::None;
        if (!bracketless) {
            EXPECT_TRUE(At(left, at.y).ch == U'[' || At(left, at.y).ch == U'<') << Name() << ": " << label << "\n" << Screen();
            EXPECT_EQ(At(right, at.y).ch, At(left, at.y).ch == U'[' ? U']' : U'>') << Name() << ": " << label;
        }
        // Centred between the brackets.
        int before = at.x - left - 1, after = right - (at.x + static_cast<int>(label.size()));
        EXPECT_LE(std::abs(before - after), 1) << Name() << ": " << label << "\n" << Screen();
        // Blanks, as the dialog's face left of the button is.
        Shown face = Ground(left - 1, at.y);
        for (int dy : {-1, 1}) {
            if (dy < 0 && firstRow) continue;
            EXPECT_EQ(Ground(at.x, at.y + dy), face) << Name() << ": " << label << "\n" << Screen();
        }
    }
    // Two controls side by side drawn alike, or told apart (one greyed):
    // the width cells that start lead cells before each label (its box or
    // bracket) and the paint of the label itself.
    void ExpectTwins(ui::Spot one, ui::Spot other, int lead, int width, bool alike, const char* what) {
        auto before = [&](ui::Spot at) { return Looks(at.x - lead, at.y, width); };
        if (alike) {
            EXPECT_EQ(before(one), before(other)) << Name() << ": " << what << "\n" << Screen();
            EXPECT_EQ(Paint(one.x + 1, one.y), Paint(other.x + 1, other.y)) << Name() << ": " << what;
        } else {
            EXPECT_NE(before(one), before(other)) << Name() << ": " << what << "\n" << Screen();
            EXPECT_NE(Paint(one.x + 1, one.y), Paint(other.x + 1, other.y)) << Name() << ": " << what;
        }
    }
    // What a blank shows there: its ground, by colour or reverse video.
    Shown Ground(int x, int y) {
        Shown s = Look(x, y);
        return {U' ', -1, s.bg, static_cast<uint8_t>(s.attr & display::AttrReverse)};
    }
    // A field's blank differs from the dialog's face beside it.
    void ExpectField(ui::Spot inside, ui::Spot face, const char* what) {
        EXPECT_EQ(At(inside.x, inside.y).ch, U' ') << Name() << ": " << what << "\n" << Screen();
        EXPECT_NE(Ground(inside.x, inside.y), Ground(face.x, face.y)) << Name() << ": " << what << "\n" << Screen();
    }
    // A field on its label's row, `column` cells from the label's start:
    // it differs from the face just below the label.
    void ExpectFieldAfter(const char* label, int column, const char* what) {
        ui::Spot at = Where(label);
        ExpectField({at.x + column, at.y}, {at.x + 2, at.y + 1}, what);
    }

    Capabilities caps_{};
    static ui::TempDir* dir_;
    std::string home_;
    std::unique_ptr<ui::Session> ui_;
};

TEST_P(DialogLooks, SearchDialog) {
    ui_->Menu('s', 'f');
    // "Search for:" fits before its field: one row.
    ExpectFieldAfter("Search for:", 13, "the search field");
    ExpectPushButton("Find");
    ExpectPushButton("Cancel");
    ExpectPushButton("Find Next", true);   // greyed: nothing found yet
    // Greyed twins: Find Next beside Cancel, Match uppercase (hex bytes
    // chosen) beside Search entire file.
    ui::Spot next = Where("Find Next"), cancel = Where("Cancel");
    ExpectTwins(next, cancel, 1, 1, false, "greyed Find Next");
    ui::Spot match = Where("Match uppercase"), entire = Where("Search entire file");
    ExpectTwins(match, entire, 4, 3, false, "greyed Match uppercase");
    // The focus: from the field to the Find button's label.
    ui_->Key(VK_TAB, '\t');
    ui::Spot find = Where("Find");
    EXPECT_NE(Look(find.x, find.y), Look(cancel.x, cancel.y)) << Name() << ": the focused button";
    ui_->Alt('t');   // Text: Match uppercase is enabled
    ExpectTwins(match, entire, 4, 3, true, "enabled twins");
    ui_->driver().pushClick(match.x, match.y);   // the focus goes to the box
    ui_->Idle();
    EXPECT_NE(Paint(match.x + 1, match.y), Paint(entire.x + 1, entire.y)) << Name() << ": the focused box";
}

TEST_P(DialogLooks, GoToDialog) {
    ui_->Menu('f', 'g');
    ExpectFieldAfter("New position:", 15, "the offset field");
    ExpectPushButton("Ok");
    ExpectPushButton("Cancel");
}

TEST_P(DialogLooks, OpenDialog) {
    ui_->Menu('f', 'o');
    ui::Spot name = Where("File Name:"), dirs = Where("Directories:"), drives = Where("Drives:");
    ExpectField({name.x + 8, name.y + 1}, {name.x + 8, name.y}, "the name field");
    ui::Spot file = Where("b.bin", name.y + 2);
    ExpectField({file.x + 2, file.y + 3}, {name.x - 1, file.y + 3}, "the file list");
    ExpectField({dirs.x + 8, dirs.y + 6}, {dirs.x - 1, dirs.y + 6}, "the directory list");
    ui::Spot drive = Where("[-", drives.y + 1);
    ExpectField({drive.x + 6, drive.y}, {drive.x, drive.y + 1}, "the drive box");
    EXPECT_NE(ui::Find(ui_->driver(), "[-c-]", drives.y)->y, -1);
    EXPECT_EQ(ui_->driver().row(drive.y).find("[\u2193]") != std::string::npos, true) << Screen();
    ExpectPushButton("OK", false, true);
    ExpectPushButton("Cancel");
    // The list's selection, focused and not.
    ui_->driver().pushClick(file.x, file.y);
    ui_->Idle();
    Shown other = Look(file.x, file.y - 1), focused = Look(file.x, file.y);
    EXPECT_NE(focused, other) << Name() << ": the focused selection";
    ui_->Key(VK_TAB, '\t');
    Shown idle = Look(file.x, file.y);
    EXPECT_NE(idle, other) << Name() << ": the selection without the focus";
    EXPECT_NE(idle, focused) << Name() << ": where the focus is";
}

TEST_P(DialogLooks, GreyedMenuItemsDifferFromEnabledOnes) {
    ui_->Alt('s');   // Find Next and Stop Search are greyed
    ui_->Key(VK_DOWN);   // the selection on Find Next, between the two compared
    ui::Spot find = Where("Find", 2), stop = Where("Stop Search");
    // Letters that are not mnemonics.
    EXPECT_NE(Paint(find.x + 1, find.y), Paint(stop.x + 1, stop.y)) << Name() << "\n" << Screen();
    EXPECT_NE(Paint(find.x + 2, find.y), Paint(stop.x + 2, stop.y)) << Name();
}

ui::TempDir* DialogLooks::dir_ = nullptr;

INSTANTIATE_TEST_SUITE_P(Terminals, DialogLooks,
                         testing::Values(TerminalKind{"vt100", "vt100", {}},
                                         TerminalKind{"linux", "linux", {}},
                                         TerminalKind{"xterm", "xterm", {}},
                                         TerminalKind{"xterm16", "xterm", ColorDepth::Sixteen},
                                         TerminalKind{"xterm256", "xterm-256color", {}}),
                         [](const testing::TestParamInfo<TerminalKind>& info) { return std::string(info.param.name); });

}  // namespace
