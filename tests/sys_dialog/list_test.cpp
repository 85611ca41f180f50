// List box and drop-down combo box: sorting, searching, selection by mouse
// and keys with their notifications, a refill from inside a notification,
// the drive listing and the dropped list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "dos/host_dos.h"
#include "harness.h"

using namespace dialog_test;
using qsys::display::ModAlt;

namespace {

// Exercises list 2, list 6 and combo box 4 of one dialog through messages, keys and clicks, and
// compares the results with the recorded notifications and the screen. Probes run one after
// another: one pushes input, the next checks what it caused, and the last ends the dialog.
// Notification counts add up over a whole test, so an expected number includes what earlier probes
// raised. This helper filters the shared command record by control and keeps the order of arrival.
std::vector<Command> CommandsOf(int id) {
    std::vector<Command> out;
    for (const Command& c : H->commands)
        if (c.id == id) out.push_back(c);
    return out;
}

// Adds each comparison as 0 or 1, over the commands of this control alone.
int CountCode(int id, int code) {
    int n = 0;
    for (const Command& c : CommandsOf(id)) n += c.code == code;
    return n;
}

// The buffer starts zeroed, so a message that writes nothing yields an empty string. The message
// itself carries no buffer size, so an item must fit in 256 bytes with its NUL. Combo boxes pass
// CB_GETLBTEXT instead of the default.
std::string ItemText(HWND d, int id, int index, UINT message = LB_GETTEXT) {
    char buffer[256] = {};
    SendDlgItemMessage(d, id, message, index, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

// Adds the names out of order on purpose: the sorted list 2 ends up as A.txt, b.txt, B2, c.bin at
// indices 0 to 3, and the tests below rely on those positions.
void Fill(HWND d) {
    for (const char* name : {"b.txt", "A.txt", "c.bin", "B2"})
        SendDlgItemMessage(d, 2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
}

// The screen cell of item `index` of a list box too short for a frame.
POINT ItemCell(HWND list, int index) {
    // Items take one row each and start on the first client row, so item 2 is two rows down. The
    // extra column keeps a click inside the text.
    POINT cell = Harness::CellOf(list);
    return {cell.x + 1, cell.y + index};
}

}  // namespace

TEST(ListBox, SortsWithoutRegardToCaseAndFindsByPrefix) {
    Harness h;
    h.probe([](HWND d) {
        // LB_ADDSTRING returns the sorted position at that moment: "m" is 0, "Z" goes behind it at
        // 1, and "a" goes in front at 0.
        EXPECT_EQ(SendDlgItemMessage(d, 2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("m")), 0);
        EXPECT_EQ(SendDlgItemMessage(d, 2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Z")), 1);
        EXPECT_EQ(SendDlgItemMessage(d, 2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a")), 0);
        SendDlgItemMessage(d, 2, LB_RESETCONTENT, 0, 0);
        Fill(d);
        // With case ignored, "b.txt" and "B2" differ first at the second character, and '.' sorts
        // before '2'.
        const char* sorted[] = {"A.txt", "b.txt", "B2", "c.bin"};
        ASSERT_EQ(SendDlgItemMessage(d, 2, LB_GETCOUNT, 0, 0), 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ItemText(d, 2, i), sorted[i]);
        EXPECT_EQ(SendDlgItemMessage(d, 2, LB_GETTEXTLEN, 3, 0), 5);
        EXPECT_EQ(SendDlgItemMessage(d, 2, LB_GETTEXTLEN, 4, 0), LB_ERR);
        // The index 9 is out of range, so the call must fail without writing through the null
        // buffer.
        EXPECT_EQ(SendDlgItemMessage(d, 2, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(nullptr)), LB_ERR);
        EXPECT_EQ(SendDlgItemMessage(d, 2, LB_GETCURSEL, 0, 0), LB_ERR);

        // The search begins after the start index and wraps round. From 2, "b" looks at c.bin,
        // then at A.txt, and finds b.txt at 1; from 1, "B" finds B2 at 2. A start of -1 begins at
        // the top.
        struct Case { int start; const char* prefix; LRESULT found; } cases[] = {
            {-1, "b", 1}, {1, "B", 2}, {2, "b", 1}, {-1, "C.B", 3}, {-1, "zz", LB_ERR},
        };
        for (const Case& c : cases)
            EXPECT_EQ(SendDlgItemMessage(d, 2, LB_FINDSTRING, c.start, reinterpret_cast<LPARAM>(c.prefix)),
                      c.found)
                << c.prefix << " from " << c.start;
        // LB_FINDSTRING only reports an index; the selection appears with LB_SELECTSTRING below.
        EXPECT_EQ(SendDlgItemMessage(d, 2, LB_GETCURSEL, 0, 0), LB_ERR);
        EXPECT_EQ(SendDlgItemMessage(d, 2, LB_SELECTSTRING, -1, reinterpret_cast<LPARAM>("c")), 3);
        EXPECT_EQ(SendDlgItemMessage(d, 2, LB_GETCURSEL, 0, 0), 3);
        EXPECT_EQ(SendDlgItemMessage(d, 2, LB_SETCURSEL, 1, 0), 1);
        EXPECT_EQ(CountCode(2, LBN_SELCHANGE), 0);   // nothing the user did
        EndDialog(d, 1);
    });
    h.run("LOADFILE");
}

TEST(ListBox, ClicksKeysAndLettersSelectAndNotify) {
    Harness h;
    h.onInit = Fill;
    h.probe([](HWND d) {
        // Item 1 is b.txt, and clicking it must both move the focus into the list and select it.
        POINT item = ItemCell(GetDlgItem(d, 2), 1);
        H->driver.pushClick(item.x, item.y);
    });
    h.probe([](HWND d) {
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 2);
        EXPECT_EQ(SendDlgItemMessage(d, 2, LB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(CountCode(2, LBN_SETFOCUS), 1);
        EXPECT_EQ(CountCode(2, LBN_SELCHANGE), 1);
        POINT item = ItemCell(GetDlgItem(d, 2), 1);
        EXPECT_NE(H->driver.row(item.y).find("b.txt"), std::string::npos);
        EXPECT_EQ(H->driver.screen().at(item.x, item.y).bg, GetSysColor(COLOR_HIGHLIGHT));
        H->key(VK_DOWN);
    });
    // The steps depend on each other and start from index 2, where the Down key above left the
    // selection. The first "b" comes after End, so its search wraps from 3 to b.txt at 1; the
    // second goes on to B2 at 2, and Up returns to 1.
    struct Step { WORD vk; char32_t ch; int expected; } steps[] = {
        {VK_HOME, 0, 0}, {VK_END, 0, 3}, {'B', 'b', 1}, {'B', 'b', 2}, {VK_UP, 0, 1},
    };
    h.probe([](HWND d) { EXPECT_EQ(SendDlgItemMessage(d, 2, LB_GETCURSEL, 0, 0), 2); });
    // Two probes per step, because the key is handled only after the probe that pushes it has
    // returned. The step is captured by value, as the probes run later, inside run().
    for (const Step& s : steps) {
        h.probe([s](HWND) {
            if (s.ch) H->text(std::string(1, static_cast<char>(s.ch)));
            else H->key(s.vk);
        });
        h.probe([s](HWND d) { EXPECT_EQ(SendDlgItemMessage(d, 2, LB_GETCURSEL, 0, 0), s.expected) << s.vk; });
    }
    h.probe([](HWND d) {
        // One change from the click, one from Down and five from the steps make 7.
        EXPECT_EQ(CountCode(2, LBN_SELCHANGE), 7);
        H->key(VK_UP);   // from 1 to 0
        H->key(VK_UP);   // already first: no change, no notification
    });
    h.probe([](HWND d) {
        EXPECT_EQ(CountCode(2, LBN_SELCHANGE), 8);
        // Item 3 is c.bin, which is not selected yet, so the double click has to move the
        // selection as well as raise LBN_DBLCLK.
        POINT item = ItemCell(GetDlgItem(d, 2), 3);
        H->driver.pushDoubleClick(item.x, item.y);
    });
    h.probe([](HWND d) {
        EXPECT_EQ(SendDlgItemMessage(d, 2, LB_GETCURSEL, 0, 0), 3);
        EXPECT_EQ(CountCode(2, LBN_DBLCLK), 1);
        H->key(VK_TAB, '\t');
    });
    h.probe([](HWND d) {
        POINT item = ItemCell(GetDlgItem(d, 2), 3);   // without the focus: grey, not navy
        EXPECT_EQ(H->driver.screen().at(item.x, item.y).bg, GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(CountCode(2, LBN_KILLFOCUS), 1);
        EndDialog(d, 1);
    });
    h.run("LOADFILE");
}

TEST(ListBox, RefillFromInsideANotificationIsSafe) {
    Harness h;
    h.onInit = [](HWND d) {
        for (const char* name : {"..", "one", "two"})
            SendDlgItemMessage(d, 6, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    };
    // Like entering a directory: every notification of list 6 refills it.
    h.onCommand = [](HWND d, int id, int) {
        // The refill happens only while an item is selected. LB_RESETCONTENT clears the selection,
        // so a notification that arrives with nothing selected leaves the list as it is.
        if (id == 6 && SendDlgItemMessage(d, 6, LB_GETCURSEL, 0, 0) != LB_ERR) {
            SendDlgItemMessage(d, 6, LB_RESETCONTENT, 0, 0);
            for (const char* name : {"..", "x", "y", "z"})
                SendDlgItemMessage(d, 6, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        }
        // TRUE marks every command as handled, IDCANCEL included, so the dialog ends only through
        // the probe.
        return TRUE;
    };
    h.probe([](HWND d) {
        HWND list = GetDlgItem(d, 6);
        // The press hits "two" at index 2. The drag and the double click then go to row 3, which
        // holds an item only once the refill has grown the list from three entries to four.
        POINT item = ItemCell(list, 2);
        qsys::display::InputEvent e;
        e.type = qsys::display::InputEvent::Type::MouseDown;
        e.x = item.x;
        e.y = item.y;
        H->driver.push(e);
        e.type = qsys::display::InputEvent::Type::MouseMove;   // dragging on after the refill
        e.y = item.y + 1;
        H->driver.push(e);
        e.type = qsys::display::InputEvent::Type::MouseUp;
        H->driver.push(e);
        H->driver.pushDoubleClick(item.x, item.y + 1);
    });
    h.probe([](HWND d) {
        // Four and not eight, because a refill empties the list before adding. No selection
        // survives, as the last refill cleared it.
        EXPECT_EQ(SendDlgItemMessage(d, 6, LB_GETCOUNT, 0, 0), 4);
        EXPECT_EQ(SendDlgItemMessage(d, 6, LB_GETCURSEL, 0, 0), LB_ERR);
        EXPECT_EQ(ItemText(d, 6, 3), "z");
        EndDialog(d, 1);
    });
    h.run("LOADFILE");
}

TEST(ComboBox, ListsDrivesAndSelectsByPrefix) {
    Harness h;
    // The directory has to exist on the host before it is installed as drive D, and the drive
    // before CB_DIR lists it.
    std::filesystem::path root = std::filesystem::temp_directory_path() / "qdialog_drive";
    std::filesystem::create_directories(root);
    qsys::dos::InitializeFromHost();
    qsys::dos::InstallDrive('D', root.string());
    h.probe([](HWND d) {
        // DDL_EXCLUSIVE keeps ordinary files out, so "*" adds the drives alone. The result is the
        // index of the last entry added: 1 for two drives.
        EXPECT_EQ(SendDlgItemMessage(d, 4, CB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*")), 1);
        ASSERT_EQ(SendDlgItemMessage(d, 4, CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(ItemText(d, 4, 0, CB_GETLBTEXT), "[-c-]");
        EXPECT_EQ(ItemText(d, 4, 1, CB_GETLBTEXT), "[-d-]");
        EXPECT_EQ(SendDlgItemMessage(d, 4, CB_GETLBTEXTLEN, 1, 0), 5);
        EXPECT_EQ(SendDlgItemMessage(d, 4, CB_GETCURSEL, 0, 0), CB_ERR);
        // The table runs in order on one list. "[-" fits both entries and must give the first,
        // index 0, even though nothing more specific was typed.
        struct Case { const char* prefix; LRESULT index; } cases[] = {
            {"[-D", 1}, {"[-c", 0}, {"[-q", CB_ERR}, {"[-", 0},
        };
        for (const Case& c : cases)
            EXPECT_EQ(SendDlgItemMessage(d, 4, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(c.prefix)),
                      c.index)
                << c.prefix;
        EXPECT_EQ(SendDlgItemMessage(d, 4, CB_GETCURSEL, 0, 0), 0);   // a miss keeps the selection
        SendDlgItemMessage(d, 4, CB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendDlgItemMessage(d, 4, CB_GETCOUNT, 0, 0), 0);
        EndDialog(d, 1);
    });
    h.run("LOADFILE");
    // The drive is taken out again so that it does not stay installed for tests that follow in the
    // same process.
    qsys::dos::RemoveDrive('D');
}

TEST(ComboBox, KeyboardDropsChoosesAndCancels) {
    Harness h;
    h.onInit = [](HWND d) {
        for (const char* s : {"[-a-]", "[-c-]", "[-d-]"})
            SendDlgItemMessage(d, 4, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // Starting in the middle, at index 1, leaves room for Down to move to 2.
        SendDlgItemMessage(d, 4, CB_SETCURSEL, 1, 0);
    };
    h.probe([](HWND d) {
        SetFocus(GetDlgItem(d, 4));
        H->key(VK_DOWN);   // closed: changes at once
    });
    h.probe([](HWND d) {
        EXPECT_EQ(SendDlgItemMessage(d, 4, CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(CountCode(4, CBN_SELCHANGE), 1);
        H->key(VK_DOWN, 0, ModAlt);
    });
    h.probe([](HWND d) {
        EXPECT_TRUE(SendDlgItemMessage(d, 4, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(CountCode(4, CBN_DROPDOWN), 1);
        // The dropped list hangs below the box: row +1 is its frame, and the three entries take
        // rows +2 to +4.
        POINT box = Harness::CellOf(GetDlgItem(d, 4));
        EXPECT_NE(H->driver.row(box.y + 2).find("[-a-]"), std::string::npos);   // under the frame
        EXPECT_NE(H->driver.row(box.y + 4).find("[-d-]"), std::string::npos);
        EXPECT_NE(H->driver.row(box.y).find("[-d-]"), std::string::npos);    // the box stays visible
        // Two steps up from index 2 reach 0.
        H->key(VK_UP);
        H->key(VK_UP);
        H->key(VK_RETURN, '\r');   // chooses; the dialog gets no Enter command
    });
    h.probe([](HWND d) {
        EXPECT_FALSE(SendDlgItemMessage(d, 4, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(SendDlgItemMessage(d, 4, CB_GETCURSEL, 0, 0), 0);
        // One change came from the closed box and one from this choice. The two Up keys inside the
        // open list did not count separately.
        EXPECT_EQ(CountCode(4, CBN_SELCHANGE), 2);
        EXPECT_EQ(CountCode(4, CBN_CLOSEUP), 1);
        EXPECT_TRUE(CommandsOf(7).empty());
        // F4 opens the list, Down moves its highlight off entry 0, and Esc throws that away: the
        // selection stays 0 and the change count stays 2, while the close count goes to 2.
        H->key(VK_F4);
        H->key(VK_DOWN);
        H->key(VK_ESCAPE, 27);     // closes without a change and without a command
    });
    h.probe([](HWND d) {
        EXPECT_EQ(SendDlgItemMessage(d, 4, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(CountCode(4, CBN_SELCHANGE), 2);
        EXPECT_EQ(CountCode(4, CBN_CLOSEUP), 2);
        EXPECT_TRUE(CommandsOf(IDCANCEL).empty());
        EndDialog(d, 1);
    });
    h.run("LOADFILE");
}

TEST(ComboBox, MouseDropsAndChooses) {
    Harness h;
    h.onInit = [](HWND d) {
        for (const char* s : {"[-c-]", "[-d-]", "[-e-]"})
            SendDlgItemMessage(d, 4, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendDlgItemMessage(d, 4, CB_SETCURSEL, 0, 0);
    };
    h.probe([](HWND d) {
        POINT box = Harness::CellOf(GetDlgItem(d, 4));
        H->driver.pushClick(box.x + 1, box.y);
    });
    h.probe([](HWND d) {
        EXPECT_TRUE(SendDlgItemMessage(d, 4, CB_GETDROPPEDSTATE, 0, 0));
        // The dropped list must not take the activation away from the dialog.
        EXPECT_EQ(GetActiveWindow(), d);
        POINT box = Harness::CellOf(GetDlgItem(d, 4));
        // Row +4 is the third entry, "[-e-]": one frame row, then indices 0, 1 and 2.
        H->driver.pushClick(box.x + 1, box.y + 4);
    });
    h.probe([](HWND d) {
        EXPECT_FALSE(SendDlgItemMessage(d, 4, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(SendDlgItemMessage(d, 4, CB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(CountCode(4, CBN_SELCHANGE), 1);
        POINT box = Harness::CellOf(GetDlgItem(d, 4));
        EXPECT_NE(H->driver.row(box.y).find("[-e-]"), std::string::npos);
        EndDialog(d, 1);
    });
    h.run("LOADFILE");
}

TEST(ComboBox, ASingleEntryDropsAOneRowList) {
    Harness h;
    h.onInit = [](HWND d) {
        SendDlgItemMessage(d, 4, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[-c-]"));
        SendDlgItemMessage(d, 4, CB_SETCURSEL, 0, 0);
        SetFocus(GetDlgItem(d, 4));
    };
    h.probe([](HWND d) {
        SetFocus(GetDlgItem(d, 4));
        H->key(VK_DOWN, 0, ModAlt);
    });
    h.probe([](HWND d) {
        POINT box = Harness::CellOf(GetDlgItem(d, 4));
        // Even a single entry has the frame row above it, so it shows at +2.
        EXPECT_NE(H->driver.row(box.y + 2).find("[-c-]"), std::string::npos);
        EndDialog(d, 1);
    });
    h.run("LOADFILE");
}

// A list box with LBS_DISABLENOSCROLL keeps one bar, drawn by the window
// manager beside its items (and beside its frame when it is tall enough
// for one), whether the list is empty, longer than the box or emptied
// again; the client area keeps its width throughout.
TEST(ListBox, KeepsOneBarBesideItsFrameWhateverItsLength) {
    Harness h;
    // Statics let the probes and the check share the handle and rectangle without capturing them.
    static HWND list;
    static RECT window;
    h.probe([](HWND d) {
        list = GetDlgItem(d, 2);
        GetWindowRect(list, &window);
        // Tall enough for a frame: ten rows.
        POINT at{window.left, window.top};
        // GetWindowRect gives screen coordinates, but MoveWindow wants them relative to the
        // dialog's client area.
        ScreenToClient(d, &at);
        MoveWindow(list, at.x, at.y, window.right - window.left, 10 * 16, TRUE);
        // Read again after the move, because the check compares widths against this rectangle.
        GetWindowRect(list, &window);
    });
    // Expects the bar in the one column right of the client area, its arrows touching the frame's
    // right corners. The arrow's colour tells whether there is anything to scroll.
    auto check = [](const char* state, bool enabled) {
        RECT client{};
        GetClientRect(list, &client);
        // The bar costs one cell, 8 pixels, in every state.
        EXPECT_EQ(client.right, window.right - window.left - 8) << state;
        POINT cell = Harness::CellOf(list);
        int cols = client.right / 8, rows = client.bottom / 16;
        std::string top = H->driver.row(cell.y), bottom = H->driver.row(cell.y + rows - 1);
        EXPECT_NE(top.find("┐▲"), std::string::npos) << state << ": " << top;
        EXPECT_NE(bottom.find("┘▼"), std::string::npos) << state << ": " << bottom;
        EXPECT_EQ(H->driver.screen().at(cell.x + cols, cell.y).fg,
                  GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT))
            << state;
        int bars = 0;
        // The loop runs through the bar's own column, so a second bar inside the client area would
        // make the count 2.
        for (int c = cell.x; c <= cell.x + cols; ++c) bars += H->driver.screen().at(c, cell.y).ch == U'▲';
        EXPECT_EQ(bars, 1) << state;
    };
    h.probe([check](HWND) {
        check("empty", false);
        // Twenty entries cannot fit in ten rows. They are drawn after this probe returns, so the
        // "long" state is checked in the next one.
        for (int i = 0; i < 20; ++i) {
            std::string name = "item" + std::to_string(100 + i);
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        }
    });
    h.probe([check](HWND) {
        check("long", true);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
    });
    h.probe([check](HWND d) {
        check("emptied", false);
        EndDialog(d, 1);
    });
    h.run("LOADFILE");
}

// An empty drop-down list drops nothing over the dialog; the owner may
// fill it when told it is about to drop, and then it drops.
TEST(ComboBox, AnEmptyListDropsNothingUnlessFilledOnDropDown) {
    Harness h;
    static bool fillOnDrop = false;
    // The fill happens while CBN_DROPDOWN is being handled, and the list must still drop with the
    // entry added there.
    h.onCommand = [](HWND d, int id, int code) {
        if (id == 4 && code == CBN_DROPDOWN && fillOnDrop)
            SendDlgItemMessage(d, 4, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[-c-]"));
        return TRUE;
    };
    static std::string bottom;
    h.probe([](HWND d) {
        // Keeps the text of the dialog's lower border row, to show later that nothing was drawn
        // over it.
        bottom = H->driver.row(FindRow("└─"));
        SetFocus(GetDlgItem(d, 4));
        H->key(VK_DOWN, 0, ModAlt);
    });
    h.probe([](HWND d) {
        // The owner is told of the drop even though the list is empty. As nothing opened, no
        // CBN_CLOSEUP may follow.
        EXPECT_EQ(CountCode(4, CBN_DROPDOWN), 1);
        EXPECT_FALSE(SendDlgItemMessage(d, 4, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(H->driver.row(FindRow("└─")), bottom);
        EXPECT_EQ(CountCode(4, CBN_CLOSEUP), 0);
        // Set before F4 is handled, so that the second drop finds an entry.
        fillOnDrop = true;
        H->key(VK_F4);
    });
    h.probe([](HWND d) {
        EXPECT_TRUE(SendDlgItemMessage(d, 4, CB_GETDROPPEDSTATE, 0, 0));
        POINT box = Harness::CellOf(GetDlgItem(d, 4));
        EXPECT_NE(H->driver.row(box.y + 2).find("[-c-]"), std::string::npos);
        EndDialog(d, 1);
    });
    h.run("LOADFILE");
}

// First letters of any script, case aside where the script has cases, and
// Space, which chooses the selection as a double click does.
TEST(ListBox, FirstLettersInUtf8AndSpaceChoose) {
    Harness h;
    h.onInit = [](HWND d) {
        // The literal is split after \x89 because "c" is a hexadecimal digit and would otherwise
        // be read as part of the escape.
        for (const char* name : {"apple", "\xC3\x89" "clair", "\xCE\xA9mega", "\xD0\xAF\xD0\xBA", "zebra"})
            SendDlgItemMessage(d, 2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    };
    h.probe([](HWND d) { SetFocus(GetDlgItem(d, 2)); });
    // The order matters at the end: € matches nothing, so the selection must stay on "zebra" from
    // the step before. Texts are compared instead of indices, so the sort order of the scripts
    // plays no part.
    struct Step { const char* typed; const char* selected; } steps[] = {
        {"\xC3\xA9", "\xC3\x89" "clair"},        // é finds Éclair
        {"\xCF\x89", "\xCE\xA9mega"},         // ω finds Ωmega
        {"\xD1\x8F", "\xD0\xAF\xD0\xBA"},   // я finds Як
        {"Z", "zebra"},
        {"\xE2\x82\xAC", "zebra"},             // no item begins with €
    };
    for (const Step& s : steps) {
        h.probe([s](HWND) { H->text(s.typed); });
        h.probe([s](HWND d) {
            EXPECT_EQ(ItemText(d, 2, static_cast<int>(SendDlgItemMessage(d, 2, LB_GETCURSEL, 0, 0))), s.selected)
                << s.typed;
        });
    }
    h.probe([](HWND) { H->key(VK_SPACE, U' '); });
    h.probe([](HWND d) {
        // No mouse was used, so this one LBN_DBLCLK comes from Space.
        EXPECT_EQ(CountCode(2, LBN_DBLCLK), 1);
        EndDialog(d, 1);
    });
    h.run("LOADFILE");
}
