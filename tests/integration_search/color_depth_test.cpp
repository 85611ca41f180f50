// How the parts of menus and dialogs look at each colour depth: with no
// colour and with eight colours every control, the selection, the focus and
// greyed items stay apart from each other; with sixteen and more they keep
// the scheme's own colours.
#include "integration_search/ui_driver.h"

#include <unistd.h>

#include <climits>

namespace {

using qsys::display::Cell;
using qsys::display::ColorDepth;
namespace display = qsys::display;

// A cell as a terminal of the depth shows it: the colours it can send and
// the attributes, with reverse video standing for dark grounds where there
// is no colour.
struct Shown {
    uint32_t fg, bg;
    uint8_t attr;
    bool operator==(const Shown&) const = default;
};

int Lightness(uint32_t c) { return ((c & 0xFF) * 299 + ((c >> 8) & 0xFF) * 587 + ((c >> 16) & 0xFF) * 114) / 1000; }

// The nearest of the sixteen VGA colours, in the terminal's order.
uint32_t NearestVga(uint32_t c) {
    static const uint32_t vga[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                     0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                     0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    auto part = [](uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xFF); };
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < 16; ++i) {
        int d = 0;
        for (int shift : {0, 8, 16}) d += (part(c, shift) - part(vga[i], shift)) * (part(c, shift) - part(vga[i], shift));
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return static_cast<uint32_t>(best);
}

Shown Show(const Cell& c, ColorDepth depth) {
    switch (depth) {
    case ColorDepth::None: {
        bool reversed = (Lightness(c.bg) < Lightness(c.fg)) != ((c.attr & display::AttrReverse) != 0);
        return {0, 0, static_cast<uint8_t>((c.attr & ~display::AttrReverse) | (reversed ? display::AttrReverse : 0))};
    }
    case ColorDepth::Eight: {
        uint32_t fg = NearestVga(c.fg), bg = NearestVga(c.bg);
        uint8_t attr = c.attr;
        if (fg >= 8) fg -= 8, attr |= display::AttrBold;   // bright by bold
        if (bg >= 8) bg = bg == 8 ? 7 : bg - 8;
        return {fg, bg, attr};
    }
    default:
        return {c.fg, c.bg, c.attr};
    }
}

const char* Name(ColorDepth depth) {
    switch (depth) {
    case ColorDepth::None: return "no colour";
    case ColorDepth::Eight: return "8 colours";
    case ColorDepth::Sixteen: return "16 colours";
    default: return "256 colours";
    }
}

class ColorDepths : public testing::TestWithParam<ColorDepth> {
protected:
    void SetUp() override {
        for (const char* name : {"a.bin", "b.bin", "c.bin"}) dir_.Write(name, "x");
        char here[PATH_MAX];
        ASSERT_TRUE(getcwd(here, sizeof here));
        home_ = here;
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);   // the Open dialog lists the current directory
        ui_ = std::make_unique<ui::Session>(std::vector<std::string>{"quillon", dir_.path() + "/a.bin"});
        ui_->driver().setColorDepth(GetParam());
    }
    void TearDown() override {
        ui_.reset();
        ASSERT_EQ(chdir(home_.c_str()), 0);
    }
    Cell At(int x, int y) { return ui_->driver().screen().at(x, y); }
    // The first character left of a button's label: its bracket.
    char32_t BracketBefore(ui::Spot label) {
        int x = label.x - 1;
        while (x > 0 && At(x, label.y).ch == U' ') --x;
        return At(x, label.y).ch;
    }
    Shown Look(int x, int y) { return Show(At(x, y), GetParam()); }
    ui::Spot Where(const std::string& text, int fromRow = 0) {
        auto spot = ui::Find(ui_->driver(), text, fromRow);
        EXPECT_TRUE(spot) << text << "\n" << ui::Screen(ui_->driver());
        return spot.value_or(ui::Spot{0, 0});
    }

    ui::TempDir dir_;
    std::string home_;
    std::unique_ptr<ui::Session> ui_;
};

TEST_P(ColorDepths, GreyedMenuItemsStandApart) {
    const char* depth = Name(GetParam());
    ui_->Alt('s');   // Find is selected; Find Next and Stop Search are greyed
    ui::Spot find = Where("Find ");
    ui::Spot next = Where("Find Next");
    ui::Spot file = Where("File");
    Shown greyed = Look(next.x + 1, next.y), selected = Look(find.x + 1, find.y), enabled = Look(file.x + 1, file.y);
    EXPECT_NE(greyed, enabled) << depth;
    EXPECT_NE(greyed, selected) << depth;
    EXPECT_NE(selected, enabled) << depth;
    bool fewColours = GetParam() <= ColorDepth::Eight;
    // A greyed item's mnemonic does nothing: with few colours it is not shown.
    EXPECT_EQ((At(next.x + 5, next.y).attr & display::AttrUnderline) != 0, !fewColours) << depth;
    EXPECT_TRUE(At(file.x, file.y).attr & display::AttrUnderline) << depth;
    if (!fewColours) {
        EXPECT_EQ(At(next.x + 1, next.y).fg, GetSysColor(COLOR_GRAYTEXT));
        EXPECT_EQ(At(next.x + 1, next.y).attr, display::AttrDim);
    }
}

TEST_P(ColorDepths, AGreyedButtonStandsApart) {
    const char* depth = Name(GetParam());
    ui_->Menu('s', 'f');   // Find Next is greyed until something was found
    ui::Spot next = Where("Find Next", 3), cancel = Where("Cancel", 3);
    EXPECT_NE(Look(next.x + 1, next.y), Look(cancel.x + 1, cancel.y)) << depth;
    // Without colours or dim, a button without brackets is one that cannot be pressed.
    EXPECT_EQ(At(next.x - 1, next.y).ch, GetParam() == ColorDepth::None ? U' ' : U'[') << depth;
    EXPECT_EQ(At(cancel.x - 1, cancel.y).ch, U'[') << depth;
}

TEST_P(ColorDepths, DialogControlsSelectionAndFocusStandApart) {
    const char* depth = Name(GetParam());
    ui_->Menu('f', 'o');
    ui::Spot label = Where("File Name:");
    ui::Spot ok = Where("OK", 2), cancel = Where("Cancel", 2);   // below the caption: it holds the path
    EXPECT_EQ(BracketBefore(ok), U'<') << depth;
    EXPECT_EQ(BracketBefore(cancel), U'[') << depth;
    ui_->Key(VK_TAB, '\t');   // from the field to OK
    EXPECT_NE(Look(ok.x, ok.y), Look(cancel.x, cancel.y)) << depth << ": the focused button";
    ui_->Key(VK_TAB, '\t', qsys::display::ModShift);
    ui_->Type("xy");
    ui_->Key(VK_LEFT, 0, qsys::display::ModShift);   // selects the y
    Shown ground = Look(label.x + 12, label.y);
    Shown field = Look(label.x + 6, label.y + 1), fieldText = Look(label.x, label.y + 1);
    Shown fieldSelection = Look(label.x + 1, label.y + 1);
    EXPECT_NE(field, ground) << depth << ": the edit field";
    EXPECT_NE(fieldSelection, fieldText) << depth << ": the edit field's selection";

    ui::Spot first = Where("a.bin", label.y + 2);
    ui_->driver().pushClick(first.x, first.y);   // selects a.bin and focuses the list
    ui_->Idle();
    Shown item = Look(first.x, first.y + 1), focusedSelection = Look(first.x, first.y);
    Shown listGround = Look(first.x + 8, first.y + 3);
    EXPECT_NE(listGround, ground) << depth << ": the list box";
    EXPECT_NE(focusedSelection, item) << depth << ": the list's selection";
    ui_->Key(VK_TAB, '\t');
    Shown idleSelection = Look(first.x, first.y);
    EXPECT_NE(idleSelection, item) << depth << ": the unfocused list's selection";
    EXPECT_NE(idleSelection, focusedSelection) << depth << ": where the focus is";

    if (GetParam() >= ColorDepth::Sixteen) {
        // The scheme's colours, as they always were.
        EXPECT_EQ(At(label.x + 6, label.y + 1).bg, GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(At(first.x + 8, first.y + 3).bg, GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(At(first.x, first.y).bg, GetSysColor(COLOR_BTNSHADOW));
    }
}

// A focused list without a selection marks its first row, empty or not.
TEST_P(ColorDepths, AFocusedListWithoutASelectionShowsItsMark) {
    const char* depth = Name(GetParam());
    dir_.Mkdir("empty");
    ui_->Menu('f', 'o');
    ui::Spot first = Where("a.bin", Where("File Name:").y + 2);
    auto marked = [&](int x) { return (At(x, first.y).attr & display::AttrUnderline) != 0; };
    EXPECT_FALSE(marked(first.x + 8)) << depth;
    for (int i = 0; i < 3; ++i) ui_->Key(VK_TAB, '\t');   // to the file list
    EXPECT_TRUE(marked(first.x)) << depth;
    EXPECT_TRUE(marked(first.x + 8)) << depth;   // past the name too
    EXPECT_FALSE(At(first.x, first.y + 1).attr & display::AttrUnderline) << depth;
    ASSERT_TRUE(ui_->Click("empty"));
    ASSERT_EQ(At(first.x, first.y).ch, U' ') << ui::Screen(ui_->driver());   // the list is empty
    ui_->Key(VK_TAB, '\t', qsys::display::ModShift);   // back to the empty file list
    EXPECT_TRUE(marked(first.x)) << depth << "\n" << ui::Screen(ui_->driver());
    ui_->Key(VK_TAB, '\t');
    EXPECT_FALSE(marked(first.x)) << depth;
}

// A field is one ground from its text to its end, the drop-down's arrow apart.
TEST_P(ColorDepths, AComboBoxFieldIsOneGroundPastItsText) {
    ui_->Menu('f', 'o');
    ui::Spot drive = Where("[-c-]");
    Shown text = Look(drive.x, drive.y), blank = Look(drive.x + 7, drive.y);
    ASSERT_EQ(At(drive.x + 7, drive.y).ch, U' ') << ui::Screen(ui_->driver());
    if (GetParam() == ColorDepth::None) {
        EXPECT_EQ(blank.attr & display::AttrReverse, text.attr & display::AttrReverse);
    } else {
        EXPECT_EQ(blank.bg, text.bg) << Name(GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ColorDepths,
                         testing::Values(ColorDepth::None, ColorDepth::Eight, ColorDepth::Sixteen,
                                         ColorDepth::Palette256));

}  // namespace
