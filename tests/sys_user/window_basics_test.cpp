// Windows on the screen: the main window's layout, its caption, WM_SIZE.
#include "wm_fixture.h"

namespace wmtest {
namespace {

TEST_F(WmTest, MainWindowFillsTheTerminalWithCaptionAndClientArea) {
    HWND hwnd = MakeMain("Quillon");
    ASSERT_TRUE(IsWindow(hwnd));
    RECT client;
    GetClientRect(hwnd, &client);
    // Row 0 caption, no menu, vertical bar in the last column, horizontal in the last row.
    EXPECT_EQ(client.right, 39 * 8);
    EXPECT_EQ(client.bottom, 10 * 16);
    Pump();
    std::string caption = driver.row(0);
    EXPECT_NE(caption.find("Quillon"), std::string::npos) << caption;
    EXPECT_EQ(driver.title(), "Quillon");
}

}  // namespace
}  // namespace wmtest
