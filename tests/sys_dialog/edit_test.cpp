// The edit field: typing and EN_CHANGE, WM_SETTEXT, the text limit,
// WM_GETTEXT sizes, UTF-8 editing, selection by keys and mouse, the caret.
#include <gtest/gtest.h>

#include <cstring>

#include "harness.h"

using namespace dialog_test;
using qsys::display::ModShift;

namespace {

// Drives an edit field inside a running dialog and checks its text, its EN_CHANGE count and its
// caret. A test queues its hooks, input and probes first, because run() then holds the thread
// until a probe calls EndDialog. Input pushed inside a probe is handled only after that probe
// returns, so its effect is checked in the following one. The count here reads the commands the
// recording dialog procedure gathered in the shared H, and it is a running total, not a difference
// since the last probe.
int EnChanges(int id) {
    int n = 0;
    for (const Command& c : H->commands)
        if (c.id == id && c.code == EN_CHANGE) ++n;
    return n;
}

}  // namespace

TEST(Edit, ChangesByTheUserNotifyButSettingAMultiLineFieldDoesNot) {
    Harness h;
    h.text("ab");
    h.probe([](HWND d) {
        EXPECT_EQ(TextOf(d, 101), "ab");
        // One notification per typed character: "a" and "b" make 2, and the SetDlgItemText below
        // must leave that total alone.
        EXPECT_EQ(EnChanges(101), 2);
        SetDlgItemText(d, 101, "filled");
        EXPECT_EQ(EnChanges(101), 2);
        EXPECT_EQ(TextOf(d, 101), "filled");
        char buffer[32];
        // The returned length leaves out the terminating NUL: "filled" gives 6.
        EXPECT_EQ(GetWindowText(GetDlgItem(d, 101), buffer, sizeof buffer), 6);
        H->text("z");   // the focused field's new text is selected: typing replaces it
    });
    h.probe([](HWND d) {
        EXPECT_EQ(TextOf(d, 101), "z");
        EndDialog(d, 1);
    });
    h.run("SEARCH");
}

TEST(Edit, SettingASingleLineFieldNotifies) {
    Harness h;
    h.probe([](HWND d) {
        SetDlgItemText(d, 1, "name.bin");
        EXPECT_EQ(EnChanges(1), 1);
        EndDialog(d, 1);
    });
    h.run("LOADFILE");
}

TEST(Edit, TextLimitRefusesFurtherTyping) {
    Harness h;
    // The limit is set during initialisation, so it is in force before the queued typing is
    // handled.
    h.onInit = [](HWND d) { SendDlgItemMessage(d, 101, EM_LIMITTEXT, 3, 0); };
    h.text("abcdef");
    h.probe([](HWND d) {
        EXPECT_EQ(TextOf(d, 101), "abc");
        // The three accepted characters notify; the refused "d", "e" and "f" do not.
        EXPECT_EQ(EnChanges(101), 3);
        EndDialog(d, 1);
    });
    h.run("OFFSET");
}

TEST(Edit, DefaultLimitIs30000Bytes) {
    Harness h;
    h.probe([](HWND d) {
        std::string big(30000, 'x');
        SetDlgItemText(d, 101, big.c_str());
        // End drops the selection and puts the caret after the last byte. Without it "y" would
        // replace the selected text, and the length would be 1 instead of testing the limit.
        H->key(VK_END);
        H->text("y");
    });
    h.probe([](HWND d) {
        EXPECT_EQ(SendDlgItemMessage(d, 101, WM_GETTEXTLENGTH, 0, 0), 30000);
        EndDialog(d, 1);
    });
    h.run("OFFSET");
}

TEST(Edit, GetTextHonoursTheBufferSize) {
    Harness h;
    h.probe([](HWND d) {
        SetDlgItemText(d, 101, "hello");
        // The size counts the NUL, so 3 leaves room for "he" and a copied count of 2, while 6 is
        // the exact fit for "hello".
        struct Case { int size; const char* text; LRESULT copied; } cases[] = {
            {1, "", 0}, {3, "he", 2}, {6, "hello", 5}, {64, "hello", 5},
        };
        for (const Case& c : cases) {
            char buffer[80];
            // The filler makes an overrun visible at buffer[c.size]; 80 bytes keep that index
            // valid even for the size of 64.
            std::memset(buffer, '#', sizeof buffer);
            LRESULT n = SendDlgItemMessage(d, 101, WM_GETTEXT, c.size, reinterpret_cast<LPARAM>(buffer));
            EXPECT_EQ(n, c.copied) << c.size;
            EXPECT_STREQ(buffer, c.text) << c.size;
            EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer of " << c.size;
        }
        // With a size of 0 not even a terminator may be written.
        char untouched = '#';
        EXPECT_EQ(SendDlgItemMessage(d, 101, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&untouched)), 0);
        EXPECT_EQ(untouched, '#');
        EndDialog(d, 1);
    });
    h.run("OFFSET");
}

TEST(Edit, Utf8IsEditedByWholeCodePoints) {
    Harness h;
    h.text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");   // a é € 😀
    h.key(VK_BACK, 8);
    h.probe([](HWND d) {
        EXPECT_EQ(TextOf(d, 101), "a\xC3\xA9\xE2\x82\xAC");
        // The caret steps over the three bytes of € at once and lands between é and €, so
        // Backspace and Delete each take one neighbour.
        H->key(VK_LEFT);
        H->key(VK_BACK, 8);      // the é before the caret
        H->key(VK_DELETE);       // the € after it
    });
    h.probe([](HWND d) {
        EXPECT_EQ(TextOf(d, 101), "a");
        H->text("\xC3\xA9z");
        H->key(VK_HOME);
        H->key(VK_RIGHT);
        H->key(VK_RIGHT, 0, ModShift);   // selects é
        H->text("\xE2\x82\xAC");         // typing replaces the selection
    });
    h.probe([](HWND d) {
        EXPECT_EQ(TextOf(d, 101), "a\xE2\x82\xAC" "z");
        // Offsets are in bytes: "a" is 1 and € is 3, so the caret stands at 4, with an empty
        // selection.
        EXPECT_EQ(SendDlgItemMessage(d, 101, EM_GETSEL, 0, 0), MAKELONG(4, 4));
        EndDialog(d, 1);
    });
    h.run("OFFSET");
}

TEST(Edit, TheFirstFocusAndTabBothSelectAll) {
    Harness h;
    h.onInit = [](HWND d) { SetDlgItemText(d, 101, "old"); };
    h.text("n");
    h.probe([](HWND d) {
        EXPECT_EQ(TextOf(d, 101), "n");
        H->key(VK_TAB, '\t', ModShift);   // away and back again
        H->key(VK_TAB, '\t');
        H->text("m");
    });
    h.probe([](HWND d) {
        EXPECT_EQ(TextOf(d, 101), "m");
        EndDialog(d, 1);
    });
    h.run("SEARCH");
}

TEST(Edit, MousePlacesTheCaretAndDragsASelection) {
    Harness h;
    h.onInit = [](HWND d) { SetDlgItemText(d, 101, "abcdef"); };
    h.probe([](HWND d) {
        POINT cell = Harness::CellOf(GetDlgItem(d, 101));
        // Column 2 is the boundary between "b" and "c", so the X lands there.
        H->driver.pushClick(cell.x + 2, cell.y);
        H->text("X");
    });
    h.probe([](HWND d) {
        EXPECT_EQ(TextOf(d, 101), "abXcdef");
        qsys::display::CursorState cursor = H->driver.cursor();
        POINT cell = Harness::CellOf(GetDlgItem(d, 101));
        EXPECT_TRUE(cursor.visible);
        EXPECT_EQ(cursor.x, cell.x + 3);
        EXPECT_EQ(cursor.y, cell.y);
        // Dragging from column 1 to column 5 of "abXcdef" selects "bXcd"; typing Y over it leaves
        // "aYef". The same event object is reused, so the release happens where the move ended.
        qsys::display::InputEvent e;
        e.type = qsys::display::InputEvent::Type::MouseDown;
        e.x = cell.x + 1;
        e.y = cell.y;
        H->driver.push(e);
        e.type = qsys::display::InputEvent::Type::MouseMove;
        e.x = cell.x + 5;
        H->driver.push(e);
        e.type = qsys::display::InputEvent::Type::MouseUp;
        H->driver.push(e);
        H->text("Y");
    });
    h.probe([](HWND d) {
        EXPECT_EQ(TextOf(d, 101), "aYef");
        EndDialog(d, 1);
    });
    h.run("OFFSET");
}

TEST(Edit, LongTextScrollsToKeepTheCaretInView) {
    Harness h;
    // The OFFSET field is 16 cells wide: 19 less the three its label needs.
    h.text(std::string(30, 'a') + "XYZ");
    h.probe([](HWND d) {
        POINT cell = Harness::CellOf(GetDlgItem(d, 101));
        // The caret after the last character needs a cell of its own: of 33 characters the last 15
        // show, and the caret takes column 15.
        EXPECT_EQ(H->driver.cursor().x, cell.x + 15);
        EXPECT_NE(H->driver.row(cell.y).find("aaaXYZ"), std::string::npos);
        for (int i = 0; i < 3; ++i) H->key(VK_BACK, 8);
    });
    h.probe([](HWND d) {
        // Text that shrinks pulls the view back: the field stays full.
        POINT cell = Harness::CellOf(GetDlgItem(d, 101));
        EXPECT_EQ(H->driver.cursor().x, cell.x + 15);
        EndDialog(d, 1);
    });
    h.run("OFFSET");
}
