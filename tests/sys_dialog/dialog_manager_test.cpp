// The dialog manager: creation from templates, focus and Tab order, the
// dialog keyboard (Enter, Esc, mnemonics, arrows), closing, WM_QUIT and
// nested modal loops.
#include <gtest/gtest.h>

#include <set>

#include "harness.h"

using namespace dialog_test;

namespace {

// A control's place and size in character cells, relative to the dialog's client area; the
// defaulted comparison lets EXPECT_EQ take it whole.
struct CellBox {
    int col, row, cols, rows;
    bool operator==(const CellBox&) const = default;
};

// GetWindowRect() answers in screen pixels, so the corner is moved to client coordinates before
// dividing by the 8x16 cell. A control 88 pixels in, 16 down and 352 wide gives column 11, row 1
// and 44 columns.
CellBox BoxOf(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    RECT rc{};
    GetWindowRect(control, &rc);
    POINT at{rc.left, rc.top};
    ScreenToClient(dialog, &at);
    return {at.x / 8, at.y / 16, (rc.right - rc.left) / 8, (rc.bottom - rc.top) / 16};
}

HWND Item(int id) { return GetDlgItem(H->dialog, id); }

// Keeps the order of arrival, so callers can compare whole sequences, count, or look at the last
// one.
std::vector<Command> CommandsOf(int id) {
    std::vector<Command> out;
    for (const Command& c : H->commands)
        if (c.id == id) out.push_back(c);
    return out;
}

}  // namespace

// Checks the layout twice, as window rectangles and as text on the screen. The probe is queued
// before run(), which does not return until the probe ends the dialog.
TEST(DialogBox, TemplateGeometryInDialogUnitsWithLabelsRunningOnIntoFreeSpace) {
    Harness h;
    h.probe([](HWND active) {
        HWND d = H->dialog;
        EXPECT_EQ(active, d);
        RECT client{};
        GetClientRect(d, &client);
        // Four horizontal units make one cell and eight vertical ones make another: 237 / 4 =
        // 59.25 comes out as 59, and 108 / 8 = 13.5 as 13.
        EXPECT_EQ(client.right, 59 * 8);   // 237 units
        EXPECT_EQ(client.bottom, 13 * 16); // 108 units
        RECT window{};
        GetWindowRect(d, &window);
        // 20 / 4 = 5 columns, and 36 / 8 = 4.5 comes out as 4 rows.
        POINT expected{5 * 8, 4 * 16};      // 20,36 from the owner's client area
        ClientToScreen(H->main, &expected);
        EXPECT_EQ(window.left, expected.x);
        EXPECT_EQ(window.top, expected.y);

        // Boxes are column, row, columns, rows. "Search for:" has 11 characters, so its label
        // fills columns 0 to 10 and the field starts at 11.
        struct Case { int id; CellBox box; } cases[] = {
            {100, {0, 1, 11, 2}},    // "Search for:" runs on, the field giving up a cell
            {101, {11, 1, 44, 1}},   // 14 units high: one row
            {104, {46, 3, 10, 2}},
            {105, {46, 7, 12, 2}},
            {106, {49, 10, 8, 2}},
            {102, {3, 5, 13, 1}},    // "( ) Hex bytes" needs 13 of its 12
            {103, {27, 5, 8, 1}},
            {107, {3, 7, 22, 1}},
            {108, {27, 8, 19, 1}},
        };
        for (const Case& c : cases) EXPECT_EQ(BoxOf(d, c.id), c.box) << "control " << c.id;

        // The label is looked for on the field's own screen row, which ties the drawn text to the
        // window positions.
        POINT field = Harness::CellOf(Item(101));
        EXPECT_TRUE(RowContains(field.y, "Search for:"));
        EXPECT_NE(FindRow("[ ] Search entire file"), -1);
        EXPECT_NE(FindRow("( ) Hex bytes"), -1);
        EXPECT_NE(FindRow("[  Find  ]"), -1);
        EXPECT_NE(FindRow("Search"), -1);
        EndDialog(d, 5);
    });
    EXPECT_EQ(h.run("search"), 5);   // found without regard to case
    EXPECT_EQ(h.mainTimerMessages, 1);
}

// No probe is queued, as there is no dialog to run it; -1 is the result for a template that is not
// found.
TEST(DialogBox, UnknownTemplateFails) {
    Harness h;
    EXPECT_EQ(h.run("NOSUCH"), -1);
}

TEST(DialogBox, FocusStartsOnFirstTabStopAndTabWrapsSkippingDisabled) {
    Harness h;
    // Button 105 is disabled before the first Tab, so it must be missing from the whole sequence.
    h.onInit = [](HWND d) { EnableWindow(GetDlgItem(d, 105), FALSE); };
    std::vector<int> seen;
    // A step notes the focus and then sends a Tab, so its effect shows in the next step. shift is
    // captured by value because the probe runs later, inside run(), when step() has long returned.
    auto step = [&](bool shift) {
        h.probe([&, shift](HWND) {
            seen.push_back(GetDlgCtrlID(GetFocus()));
            H->key(VK_TAB, '\t', shift ? qsys::display::ModShift : 0);
        });
    };
    for (int i = 0; i < 8; ++i) step(false);
    step(true);
    step(true);
    h.probe([&](HWND d) {
        seen.push_back(GetDlgCtrlID(GetFocus()));
        EndDialog(d, 1);
    });
    h.run("SEARCH");
    // The first eight entries go once round the seven enabled stops and back to 101. The eighth
    // Tab leads to 104, and the two Shift+Tabs then go to 101 and, wrapping backwards, to 108.
    std::vector<int> expected = {101, 104, 106, 102, 103, 107, 108, 101, 104, 101, 108};
    EXPECT_EQ(seen, expected);
}

// The dialog stays up after the IDOK command, which lets one run cover Enter in a field, Enter on
// a button and Esc.
TEST(DialogBox, EnterAndEscapeAreCommandsEvenWithoutSuchButtons) {
    Harness h;
    h.key(VK_RETURN, '\r');     // in the field, no default button: IDOK
    h.key(VK_TAB, '\t');        // to "&Find"
    h.key(VK_RETURN, '\r');     // the focused push button
    h.key(VK_ESCAPE, 27);
    EXPECT_EQ(h.run("SEARCH"), IDCANCEL);
    // BN_CLICKED is 0 too, so the code alone cannot tell a click from a command made by the
    // keyboard; the last member does, true for the button and false for the IDOK and IDCANCEL made
    // by Enter and Esc.
    std::vector<Command> expected = {{1, 0, false}, {104, BN_CLICKED, true}, {2, 0, false}};
    std::vector<Command> got;
    for (const Command& c : h.commands)
        if (c.id != 101) got.push_back(c);
    EXPECT_EQ(got, expected);
}

TEST(DialogBox, EnterPressesTheDefaultButtonUnlessItIsDisabled) {
    Harness h;
    // Button 7 does not end the dialog, so Enter can be tried again after it has been disabled.
    h.onCommand = [](HWND d, int id, int) {
        if (id == 8) EndDialog(d, 8);
        return TRUE;
    };
    h.key(VK_RETURN, '\r');
    h.probe([](HWND d) {
        EXPECT_EQ(CommandsOf(7).size(), 1u);
        EnableWindow(GetDlgItem(d, 7), FALSE);
        H->key(VK_RETURN, '\r');
    });
    h.probe([](HWND d) {
        // Still the one press from before: Enter must not reach a disabled default button.
        EXPECT_EQ(CommandsOf(7).size(), 1u);
        // In this template 1 is both IDOK and the id of the name field. A field notification has a
        // nonzero code, while an IDOK command would have code 0, so either no command or a last
        // one with a nonzero code passes.
        EXPECT_TRUE(CommandsOf(1).empty() || CommandsOf(1).back().code != 0);
        H->key(VK_TAB, '\t');     // past the disabled OK to Cancel
        H->key(VK_RETURN, '\r');
    });
    EXPECT_EQ(h.run("LOADFILE"), 8);
}

// Covers the two ways to use a mnemonic: with Alt from anywhere, and as a bare letter when the
// focus is on a control that takes no text.
TEST(DialogBox, MnemonicsClickTheirControls) {
    Harness h;
    h.onInit = [](HWND d) { EnableWindow(GetDlgItem(d, 108), FALSE); };
    h.key('F', 'f', qsys::display::ModAlt);   // Alt+F in the field: Find, focus stays
    h.text("h");                               // a bare letter in the field is typed
    h.key('M', 'm', qsys::display::ModAlt);   // disabled: nothing
    h.probe([](HWND) {
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);
        EXPECT_EQ(TextOf(H->dialog, 101), "h");
        // The typed h must not have chosen "Hex bytes" as well.
        EXPECT_EQ(IsDlgButtonChecked(H->dialog, 102), 0u);
        H->key(VK_TAB, '\t');                  // on "&Find": bare letters are mnemonics
        H->text("t");
    });
    h.probe([](HWND d) {
        // The t checked the radio button without taking the focus from the button.
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 104);
        EXPECT_EQ(IsDlgButtonChecked(d, 103), 1u);
        H->key('S', 's', qsys::display::ModAlt);
    });
    h.probe([](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, 107), 1u);
        EndDialog(d, 1);
    });
    h.run("SEARCH");
    std::vector<Command> buttons;
    for (const Command& c : h.commands)
        if (c.id != 101) buttons.push_back(c);
    // Neither the h typed into the field nor Alt+M on the disabled box may add an entry.
    std::vector<Command> expected = {{104, BN_CLICKED, true}, {103, BN_CLICKED, true}, {107, BN_CLICKED, true}};
    EXPECT_EQ(buttons, expected);
}

// A label cannot take the focus, so its mnemonic passes it to the control that follows in template
// order.
TEST(DialogBox, StaticMnemonicMovesTheFocusToTheNextControl) {
    Harness h;
    h.key('V', 'v', qsys::display::ModAlt);   // "Dri&ves:"
    h.probe([](HWND) {
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 7);   // OK follows the label in the template
        H->key('N', 'n', qsys::display::ModAlt);  // "File &Name:" -> the name field
    });
    h.probe([](HWND d) {
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1);
        EndDialog(d, 1);
    });
    h.run("LOADFILE");
}

TEST(DialogBox, ArrowsMoveWithinTheRadioGroupAndCheck) {
    Harness h;
    // The four Tabs go from 101 through 104, 105 and 106 to 102.
    for (int i = 0; i < 4; ++i) h.key(VK_TAB, '\t');   // to "&Hex bytes"
    h.key(VK_DOWN);
    h.probe([](HWND d) {
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 103);
        EXPECT_EQ(IsDlgButtonChecked(d, 103), 1u);
        EXPECT_EQ(IsDlgButtonChecked(d, 102), 0u);
        H->key(VK_RIGHT);   // only radio buttons: wraps to the first
    });
    h.probe([](HWND d) {
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 102);
        EXPECT_EQ(IsDlgButtonChecked(d, 102), 1u);
        EXPECT_EQ(IsDlgButtonChecked(d, 103), 0u);
        EXPECT_NE(FindRow("(*) Hex bytes"), -1);
        EndDialog(d, 1);
    });
    h.run("SEARCH");
    // One entry shows that the arrow key reports a click like the mouse does, and that leaving the
    // button for 102 adds none.
    EXPECT_EQ(CommandsOf(103), (std::vector<Command>{{103, BN_CLICKED, true}}));
}

// Box 107 starts checked by a call, is cleared by the click and checked again by Space; 108 gets a
// single click.
TEST(DialogBox, CheckBoxesBySpaceAndMouseAndByCalls) {
    Harness h;
    h.onInit = [](HWND d) {
        CheckRadioButton(d, 102, 103, 103);
        EXPECT_EQ(IsDlgButtonChecked(d, 102), 0u);
        EXPECT_EQ(IsDlgButtonChecked(d, 103), 1u);
        CheckDlgButton(d, 107, BST_CHECKED);
    };
    h.probe([](HWND d) {
        POINT cell = Harness::CellOf(GetDlgItem(d, 108));
        H->driver.pushClick(cell.x + 1, cell.y);
        POINT check = Harness::CellOf(GetDlgItem(d, 107));
        H->driver.pushClick(check.x, check.y);   // gives it the focus too
        H->text(" ");
    });
    h.probe([](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, 108), 1u);
        EXPECT_EQ(IsDlgButtonChecked(d, 107), 1u);   // unchecked by the click, checked by Space
        EXPECT_NE(FindRow("[X] Match uppercase"), -1);
        EndDialog(d, 1);
    });
    h.run("SEARCH");
    EXPECT_EQ(CommandsOf(108).size(), 1u);
    // The click and the Space account for both commands, so CheckDlgButton() in onInit sent none.
    EXPECT_EQ(CommandsOf(107).size(), 2u);
}

TEST(DialogBox, SystemCloseSendsCancelUnlessTheProcedureEndedIt) {
    {
        Harness h;
        h.key(VK_F4, 0, qsys::display::ModAlt);
        EXPECT_EQ(h.run("SEARCH"), IDCANCEL);
        // Alt+F4 arrives as the same command that Esc gives: IDCANCEL, code 0, not from a control.
        EXPECT_EQ(CommandsOf(IDCANCEL), (std::vector<Command>{{IDCANCEL, 0, false}}));
    }
    {
        Harness h;
        // The handler returns FALSE after ending the dialog; even so, no IDCANCEL may follow and
        // the result must stay 9.
        h.onClose = [](HWND d) {
            EndDialog(d, 9);
            return FALSE;
        };
        h.key(VK_F4, 0, qsys::display::ModAlt);
        EXPECT_EQ(h.run("SEARCH"), 9);
        EXPECT_TRUE(CommandsOf(IDCANCEL).empty());
    }
}

// A modal loop that takes WM_QUIT has to hand it on, or the program's outer loop would never learn
// that it should end.
TEST(DialogBox, QuitInsideTheModalLoopEndsItAndIsPostedAgain) {
    Harness h;
    h.onInit = [](HWND) { PostQuitMessage(3); };
    EXPECT_EQ(h.run("OFFSET"), -1);
    MSG msg{};
    // ASSERT rather than EXPECT, since the checks below mean nothing without a message.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // The exit code given to PostQuitMessage() must survive the second posting.
    EXPECT_EQ(msg.wParam, 3u);
    // Leaving through WM_QUIT has to enable the owner again, just as EndDialog() does.
    EXPECT_TRUE(IsWindowEnabled(h.main));
}

TEST(DialogBox, OwnerIsDisabledWhileUpAndGetsActivationBack) {
    Harness h;
    h.probe([](HWND d) {
        EXPECT_FALSE(IsWindowEnabled(H->main));
        EndDialog(d, 1);
    });
    h.run("OFFSET");
    EXPECT_TRUE(IsWindowEnabled(h.main));
    // A disabled window does not get the activation, so the owner has to be enabled before the
    // dialog goes away.
    EXPECT_EQ(GetActiveWindow(), h.main);
    EXPECT_FALSE(IsWindow(h.dialog));
}

TEST(DialogBox, MessageBoxInsideADialogReturnsToTheDialog) {
    Harness h;
    int answer = 0;
    h.onCommand = [&](HWND d, int id, int) {
        // MessageBox() runs its own modal loop inside this handler, so answer is set after the
        // first probe's Enter has closed the box.
        if (id == 104) answer = MessageBox(d, "Sure?", "Question", MB_OKCANCEL | MB_ICONQUESTION);
        if (id == IDCANCEL) EndDialog(d, 2);
        return TRUE;
    };
    h.key('F', 'f', qsys::display::ModAlt);
    // Runs in the message box's loop: the active window is the box, and the dialog is now a
    // disabled owner itself.
    h.probe([](HWND active) {
        EXPECT_NE(active, H->dialog);
        EXPECT_FALSE(IsWindowEnabled(H->dialog));
        EXPECT_NE(FindRow("Sure?"), -1);
        H->key(VK_RETURN, '\r');
    });
    h.probe([](HWND active) {
        EXPECT_EQ(active, H->dialog);
        EXPECT_TRUE(IsWindowEnabled(H->dialog));
        // Alt+F left the focus in the field, and the message box must give it back there.
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);
        H->key(VK_ESCAPE, 27);
    });
    EXPECT_EQ(h.run("SEARCH"), 2);
    EXPECT_EQ(answer, IDOK);
}

TEST(DialogBox, AnAltLetterWithoutMnemonicChangesNothing) {
    Harness h;
    h.key('Q', 'q', qsys::display::ModAlt);
    h.probe([](HWND d) {
        EXPECT_EQ(GetActiveWindow(), d);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);
        // The letter must not end up in the field as typed text either.
        EXPECT_EQ(TextOf(d, 101), "");
        H->key(VK_ESCAPE, 27);
    });
    EXPECT_EQ(h.run("SEARCH"), IDCANCEL);
}

TEST(DialogBox, PastedLettersAreNoMnemonics) {
    Harness h;
    h.key(VK_TAB, '\t');   // on "&Find", where a typed f would click it
    // The letters go in as pasted events with no key code. The space matters as well, as a typed
    // one would press the focused button.
    for (char32_t ch : {U'f', U' ', U'n'}) {
        qsys::display::InputEvent e;
        e.type = qsys::display::InputEvent::Type::Key;
        e.vk = 0;
        e.ch = ch;
        e.pasted = true;
        h.driver.push(e);
    }
    h.probe([](HWND d) {
        EXPECT_TRUE(CommandsOf(104).empty());
        EXPECT_TRUE(CommandsOf(105).empty());
        // The same letter, typed this time, does click, which shows that the pasted flag made the
        // difference and not the focus.
        H->text("f");
    });
    h.probe([](HWND d) {
        EXPECT_EQ(CommandsOf(104).size(), 1u);
        EndDialog(d, 1);
    });
    h.run("SEARCH");
}

// A dialog larger than the terminal: whatever has the focus, it and every
// push button stand on the screen inside the dialog, whole where they are
// no wider than it; Tab reaches every control.
TEST(DialogBox, LargerThanTheTerminalKeepsTheFocusAndTheButtonsOnIt) {
    Harness h;
    // The file list's id is IDCANCEL's: its notifications end nothing.
    h.onCommand = [](HWND, int, int code) { return code != 0 ? TRUE : FALSE; };
    // For each template: the ids of its push buttons, and how many controls Tab should reach.
    struct Case {
        const char* name;
        std::vector<int> buttons;
        int tabStops;
    } cases[] = {{"SEARCH", {104, 105, 106}, 8}, {"OFFSET", {105, 106}, 4}, {"LOADFILE", {7, 8}, 7}};
    // True when the control lies inside both the dialog's client area and the screen, whose limits
    // are cols * 8 and rows * 16 pixels.
    auto whole = [](HWND control, HWND dialog, int cols, int rows) {
        RECT r{}, client{};
        GetWindowRect(control, &r);
        GetClientRect(dialog, &client);
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        const LONG right = std::min(r.right, r.left + client.right);   // a control wider than the dialog is cut
        return r.left >= origin.x && r.top >= origin.y && right <= origin.x + client.right &&
               r.bottom <= origin.y + client.bottom && right <= cols * 8 && r.bottom <= rows * 16;
    };
    for (auto [cols, rows] : {std::pair{45, 15}, {30, 10}, {20, 6}}) {
        // The resize is pushed and its messages are dispatched before a dialog is created, so that
        // the layout starts from the new size.
        H->driver.pushResize(cols, rows);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(cols) + "x" + std::to_string(rows));
            // A set counts distinct windows: if Tab stuck or skipped a control, it would end up
            // smaller than tabStops.
            std::set<HWND> reached;
            for (int tab = 0; tab < c.tabStops; ++tab) {
                // One probe per tab stop, queued ahead of run(). tab is captured by value because
                // the loop has finished by the time the probes run.
                h.probe([&, tab](HWND dialog) {
                    HWND focus = GetFocus();
                    reached.insert(focus);
                    EXPECT_TRUE(whole(focus, dialog, cols, rows)) << "the focus after " << tab << " Tabs";
                    for (int id : c.buttons) EXPECT_TRUE(whole(GetDlgItem(dialog, id), dialog, cols, rows)) << id;
                    H->key(VK_TAB, '\t');
                });
            }
            // Queued last, so it closes the dialog after the final Tab.
            h.probe([](HWND dialog) { EndDialog(dialog, 1); });
            EXPECT_EQ(h.run(c.name), 1);
            EXPECT_EQ(static_cast<int>(reached.size()), c.tabStops);
        }
    }
}
