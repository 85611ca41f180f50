// The mode lamp in narrow terminals: the menu bar keeps it before its other
// items, and where even the lamp does not fit, the status row names the mode.
#include "integration_search/ui_driver.h"

#include <cstring>

namespace {

TEST(NarrowMenuBar, TheBarKeepsTheLampBeforeOtherItems) {
    ui::TempDir dir;
    std::string file = dir.Write("a.bin", std::string(300, 'x'));
    struct Case {
        int width;
        const char* bar;   // the menu bar's row, trailing blanks cut
    } cases[] = {
        {40, " File  Edit  Search   \u25CF VIEW       Help"},   // the blank spacer goes first
        {24, " File  Edit   \u25CF VIEW"},                     // then Help and Search
        {20, " File   \u25CF VIEW"},                           // then Edit
        {12, "  \u25CF VIEW"},                                   // the lamp alone
    };
    for (const Case& c : cases) {
        ui::Session ui({"quillon", file}, c.width, 8);
        std::string bar = ui.driver().row(1);
        bar.erase(bar.find_last_not_of(' ') + 1);
        EXPECT_EQ(bar, c.bar) << c.width;
        EXPECT_EQ(std::string(editor.statusRow + 7, 5), "     ") << c.width;
    }
}

TEST(NarrowMenuBar, TheStatusRowNamesTheModeWhereTheLampDoesNotFit) {
    ui::TempDir dir;
    std::string file = dir.Write("a.bin", std::string(300, 'x'));
    ui::Session ui({"quillon", file}, 12, 8);
    ui.Click("VIEW", 1);   // the lamp: into edit mode
    EXPECT_TRUE(ui::OnScreen(ui.driver(), "EDIT")) << ui::Screen(ui.driver());
    ui.driver().pushResize(8, 8);
    ui.Idle();
    EXPECT_FALSE(ui::OnScreen(ui.driver(), "EDIT")) << ui::Screen(ui.driver());
    EXPECT_EQ(std::string(editor.statusRow, 12), "Offset: EDIT");
    ui.driver().pushResize(40, 8);
    ui.Idle();
    EXPECT_EQ(std::string(editor.statusRow, 12), "Offset:     ");
    EXPECT_TRUE(ui::OnScreen(ui.driver(), "EDIT")) << ui::Screen(ui.driver());
}

}  // namespace
