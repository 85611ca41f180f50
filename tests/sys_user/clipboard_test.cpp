// The clipboard keeps the block handed to it and mirrors its text to the
// terminal's clipboard.
#include <cstring>

#include "wm_fixture.h"

using wmtest::WmTest;

namespace {

HGLOBAL TextBlock(const char* text) {
    HGLOBAL block = GlobalAlloc(0, static_cast<DWORD>(strlen(text) + 1));
    memcpy(GlobalLock(block), text, strlen(text) + 1);
    GlobalUnlock(block);
    return block;
}

class Clipboard : public WmTest {};

TEST_F(Clipboard, TextSetIsReadBackAndReachesTheTerminal) {
    HWND main = MakeMain();
    ASSERT_TRUE(OpenClipboard(main));
    EXPECT_FALSE(OpenClipboard(main));   // open once at a time
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    HGLOBAL block = TextBlock("de ad be ef");
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
    EXPECT_EQ(driver.clipboard(), "de ad be ef");
    EXPECT_EQ(GetClipboardData(CF_TEXT), block);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT))), "de ad be ef");
    GlobalUnlock(block);
    EXPECT_EQ(GetClipboardData(2), nullptr);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);   // only while open

    // A closed clipboard takes nothing; emptying frees the block.
    HGLOBAL other = TextBlock("x");
    EXPECT_EQ(SetClipboardData(CF_TEXT, other), nullptr);
    GlobalFree(other);
    ASSERT_TRUE(OpenClipboard(main));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    CloseClipboard();
}

}  // namespace
