// Dialogs move: dragged by the caption, or by the arrow keys after Move in
// their system menu; their controls go with them, and they stay on the
// screen.
#include "integration_search/ui_driver.h"

namespace {

using qsys::display::InputEvent;

InputEvent Mouse(InputEvent::Type type, int x, int y) {
    InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
}

class DialogMove : public testing::Test {
protected:
    void SetUp() override {
        file_ = dir_.Write("a.bin", std::string(300, 'x'));
        ui_ = std::make_unique<ui::Session>(std::vector<std::string>{"quillon", file_}, 80, 24);
        ui_->Menu('f', 'g');   // Go to offset
    }
    ui::Spot Where(const std::string& text) {
        auto spot = ui::Find(ui_->driver(), text, 2);
        EXPECT_TRUE(spot) << text << "\n" << ui::Screen(ui_->driver());
        return spot.value_or(ui::Spot{0, 0});
    }
    void Drag(ui::Spot from, ui::Spot to) {
        ui_->driver().push(Mouse(InputEvent::Type::MouseDown, from.x, from.y));
        ui_->driver().push(Mouse(InputEvent::Type::MouseMove, (from.x + to.x) / 2, (from.y + to.y) / 2));
        ui_->driver().push(Mouse(InputEvent::Type::MouseMove, to.x, to.y));
        ui_->driver().push(Mouse(InputEvent::Type::MouseUp, to.x, to.y));
        ui_->Idle();
    }
    ui::TempDir dir_;
    std::string file_;
    std::unique_ptr<ui::Session> ui_;
};

TEST_F(DialogMove, ACaptionDragMovesTheDialogAndItsControls) {
    ui::Spot caption = Where("Go to:"), ok = Where("Ok"), label = Where("New position:");
    Drag(caption, {caption.x + 7, caption.y + 3});
    ui::Spot movedCaption = Where("Go to:"), movedOk = Where("Ok");
    EXPECT_EQ(movedCaption.x, caption.x + 7);
    EXPECT_EQ(movedCaption.y, caption.y + 3);
    EXPECT_EQ(movedOk.x, ok.x + 7);
    EXPECT_EQ(movedOk.y, ok.y + 3);
    // The page shows again where the dialog was.
    EXPECT_EQ(ui_->driver().row(label.y).find("New position:"), std::string::npos) << ui::Screen(ui_->driver());
    // The moved controls work: Ok ends the dialog.
    ui_->driver().pushClick(movedOk.x, movedOk.y);
    ui_->Idle();
    EXPECT_FALSE(ui::OnScreen(ui_->driver(), "New position:")) << ui::Screen(ui_->driver());
}

TEST_F(DialogMove, ADragPastTheEdgeKeepsTheDialogOnTheScreen) {
    ui::Spot caption = Where("Go to:");
    Drag(caption, {79, 23});
    ui::Spot box = Where("New position:");
    auto screen = ui_->driver().screen();
    // The frame's bottom-right corner is in the last row and column.
    EXPECT_EQ(screen.at(79, 23).ch, U'\u2518') << ui::Screen(ui_->driver());
    EXPECT_GT(box.x, caption.x);
}

TEST_F(DialogMove, MoveFromTheSystemMenuTakesTheArrowKeys) {
    ui::Spot caption = Where("Go to:");
    ui_->Key(VK_SPACE, ' ', qsys::display::ModAlt);   // the dialog's system menu
    ASSERT_TRUE(ui::OnScreen(ui_->driver(), "Move")) << ui::Screen(ui_->driver());
    ui_->Key('M', 'm');
    ui_->Key(VK_RIGHT);
    ui_->Key(VK_RIGHT);
    ui_->Key(VK_DOWN);
    ui_->Key(VK_RETURN, '\r');
    ui::Spot moved = Where("Go to:");
    EXPECT_EQ(moved.x, caption.x + 2);
    EXPECT_EQ(moved.y, caption.y + 1);
    // Esc puts it back where the move began.
    ui_->Key(VK_SPACE, ' ', qsys::display::ModAlt);
    ui_->Key('M', 'm');
    ui_->Key(VK_LEFT);
    ui_->Key(VK_ESCAPE, 27);
    ui::Spot back = Where("Go to:");
    EXPECT_EQ(back.x, moved.x);
    EXPECT_EQ(back.y, moved.y);
    EXPECT_TRUE(ui::OnScreen(ui_->driver(), "New position:"));   // still open
}

}  // namespace
