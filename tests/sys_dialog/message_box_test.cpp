// Message boxes: answers by keyboard and mouse, the look, a null owner, and
// a modal loop that keeps painting and swallows window-less timers.
#include <gtest/gtest.h>

#include "dialog/dialog_init.h"
#include "harness.h"
#include "runtime/kernel.h"
#include "user/window_system.h"

using namespace dialog_test;
using qsys::display::ModAlt;

namespace {

// Opens message boxes and checks the returned button, what the screen shows and what state the
// owner is left in. MessageBox returns only once it is answered, so keys, clicks and probes are
// queued before the call, and a probe looks at the box while the call is still running. Tests
// without a Harness build their own: a driver, the window system on it, then the dialog classes,
// with the shutdown coming before the driver goes out of scope.
const char kQuit[] = "Are you sure you want to quit?";

// A button's label between its brackets, on one row of the screen text.
bool Bracketed(const std::string& screen, const char* open, const char* label, const char* close) {
    // Takes the first place where the label occurs and looks outwards for the nearest brackets,
    // which must lie on the same row: "< OK >" passes, a bracket on a neighbouring row does not.
    // The text needs a newline after every row. On the first row rfind returns npos, and adding 1
    // wraps it to 0. A missing closing bracket is npos, which is larger than any row end, so it
    // fails too.
    const size_t at = screen.find(label);
    if (at == std::string::npos) return false;
    const size_t rowStart = screen.rfind('\n', at) + 1, rowEnd = screen.find('\n', at);
    const size_t before = screen.rfind(open, at), after = screen.find(close, at);
    return before != std::string::npos && before >= rowStart && after < rowEnd;
}

}  // namespace

TEST(MessageBox, AnsweredFromTheKeyboard) {
    Harness h;
    struct Case {
        const char* what;
        UINT type;
        std::function<void()> keys;
        int answer;
    } cases[] = {
        {"Enter: the first button", MB_OKCANCEL, [] { H->key(VK_RETURN, '\r'); }, IDOK},
        {"Esc: Cancel", MB_OKCANCEL, [] { H->key(VK_ESCAPE, 27); }, IDCANCEL},
        {"Esc with OK alone: OK", MB_OK, [] { H->key(VK_ESCAPE, 27); }, IDOK},
        {"Tab then Enter: Cancel", MB_OKCANCEL, [] { H->key(VK_TAB, '\t'); H->key(VK_RETURN, '\r'); }, IDCANCEL},
        {"mnemonic C", MB_OKCANCEL, [] { H->text("c"); }, IDCANCEL},
        {"Alt+O", MB_OKCANCEL, [] { H->key('O', 'o', ModAlt); }, IDOK},
        {"Space on the focused button", MB_OKCANCEL, [] { H->key(VK_TAB, '\t'); H->text(" "); }, IDCANCEL},
        {"system Close", MB_OKCANCEL, [] { H->key(VK_F4, 0, ModAlt); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        // The keys must be waiting before the call, since nothing after it runs until the box has
        // closed.
        c.keys();
        EXPECT_EQ(MessageBox(h.main, kQuit, "Exit", c.type | MB_ICONQUESTION), c.answer) << c.what;
        // The owner must be enabled and active again after every answer, which also gives the next
        // case the same starting point.
        EXPECT_TRUE(IsWindowEnabled(h.main)) << c.what;
        EXPECT_EQ(GetActiveWindow(), h.main) << c.what;
    }
}

// A key that was waiting before the box reached the screen was meant for
// what the screen showed then; one typed after that answers.
TEST(MessageBox, KeysTypedAheadOfItsFirstFrameAreDropped) {
    Harness h;
    // Input pushed between the two calls counts as typed ahead. Either Esc or "c" would answer
    // IDCANCEL, so IDOK shows that both were dropped and only the later Enter arrived.
    H->driver.setTypeAhead(true);
    H->key(VK_ESCAPE, 27);
    H->text("c");
    H->driver.setTypeAhead(false);
    H->key(VK_RETURN, '\r');
    EXPECT_EQ(MessageBox(h.main, kQuit, "Exit", MB_OKCANCEL), IDOK);
}

// So is a click: one waiting on where Cancel comes up does not press it.
TEST(MessageBox, AClickTypedAheadOfItsFirstFrameIsDropped) {
    Harness h;
    int col = -1, row = -1;
    // The first box serves only to learn where Cancel appears; the same text and buttons put it
    // there again in the second.
    h.probe([&](HWND) {
        row = FindRow("Cancel");
        ASSERT_NE(row, -1);
        col = static_cast<int>(H->driver.row(row).find("Cancel")) + 1;
        H->key(VK_RETURN, '\r');
    });
    ASSERT_EQ(MessageBox(h.main, kQuit, "Exit", MB_OKCANCEL), IDOK);
    // Checked again because a failed ASSERT inside the probe leaves only the lambda, not the test.
    ASSERT_NE(row, -1);
    // The first box leaves the screen, so that the second one's frame
    // writes it anew.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    H->driver.setTypeAhead(true);
    H->driver.pushClick(col, row);
    H->driver.setTypeAhead(false);
    H->key(VK_RETURN, '\r');
    // Had the click been delivered, the answer would be IDCANCEL.
    EXPECT_EQ(MessageBox(h.main, kQuit, "Exit", MB_OKCANCEL), IDOK);
}

TEST(MessageBox, LooksCentredWithIconTextAndButtons) {
    Harness h;
    int answer = 0;
    h.probe([&](HWND box) {
        int row = FindRow(kQuit);
        ASSERT_NE(row, -1);
        EXPECT_NE(H->driver.row(row).find(" ? "), std::string::npos);
        EXPECT_NE(FindRow("Exit"), -1);
        int buttons = FindRow("OK");
        ASSERT_GT(buttons, row);
        EXPECT_NE(H->driver.row(buttons).find("Cancel"), std::string::npos);
        RECT rc{};
        GetWindowRect(box, &rc);
        // Window rectangles are in pixels, with 8 by 16 to a cell, and the harness screen has 100
        // by 40 cells. An odd number of free columns cannot be halved, so 31 and 32 count as
        // centred.
        int left = rc.left / 8, right = 100 - rc.right / 8;
        EXPECT_LE(std::abs(left - right), 1);
        int top = rc.top / 16, bottom = 40 - rc.bottom / 16;
        EXPECT_LE(std::abs(top - bottom), 1);
        // Cancel by the mouse.
        size_t col = H->driver.row(buttons).find("Cancel");
        H->driver.pushClick(static_cast<int>(col) + 1, buttons);
    });
    answer = MessageBox(h.main, kQuit, "Exit", MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(answer, IDCANCEL);
}

TEST(MessageBox, LongTextIsWordWrapped) {
    Harness h;
    std::string text;
    // The thirty words come to 200 characters, twice the width of the screen, so they must wrap.
    for (int i = 0; i < 30; ++i) text += "word" + std::to_string(i) + " ";
    h.probe([](HWND) {
        int first = FindRow("word0 ");
        int last = FindRow("word29");
        ASSERT_NE(first, -1);
        ASSERT_NE(last, -1);
        EXPECT_GT(last, first);
        H->key(VK_RETURN, '\r');
    });
    EXPECT_EQ(MessageBox(h.main, text.c_str(), "Error", MB_OK | MB_ICONHAND), IDOK);
}

TEST(MessageBox, WorksWithANullOwnerBeforeAnyWindowExists) {
    qsys::display::HeadlessDriver driver(80, 25);
    qsys::user::InitWindowSystem(driver);
    qsys::dialog::RegisterSystemClasses(qsys::CreateInstance(nullptr));
    // Queued before the call, as there is no probe here to answer the box.
    driver.pushKey(VK_RETURN, '\r');
    EXPECT_EQ(MessageBox(nullptr, "Error: Insufficient memory", "Quillon    Version 1.1", MB_OK), IDOK);
    qsys::user::ShutdownWindowSystem();
}

TEST(MessageBox, KeepsPaintingOtherWindowsAndSwallowsWindowlessTimers) {
    Harness h;
    // A timer without a window posts WM_TIMER with a null handle, and the modal loop has to cope
    // with these while it runs.
    UINT timer = SetTimer(nullptr, 0, 1, nullptr);
    ASSERT_NE(timer, 0u);
    int paintsBefore = 0;
    h.probe([&](HWND) {
        // The count is taken before the main window is invalidated; the repaint happens after this
        // probe returns, so the next probe compares.
        paintsBefore = H->mainPaints;
        InvalidateRect(H->main, nullptr, TRUE);
    });
    h.probe([&](HWND) {
        EXPECT_GT(H->mainPaints, paintsBefore);
        H->key(VK_RETURN, '\r');
    });
    EXPECT_EQ(MessageBox(h.main, "Write error", "Error", MB_OK | MB_ICONHAND), IDOK);
    KillTimer(nullptr, timer);
}

TEST(MessageBox, TinyTerminalsStillAnswer) {
    // Only the answer is checked at these sizes, down to a single cell, where no button could be
    // shown.
    struct Size { int w, h; } sizes[] = {{1, 1}, {12, 4}, {30, 7}};
    for (Size size : sizes) {
        qsys::display::HeadlessDriver driver(size.w, size.h);
        qsys::user::InitWindowSystem(driver);
        qsys::dialog::RegisterSystemClasses(qsys::CreateInstance(nullptr));
        driver.pushKey(VK_ESCAPE, 27);
        EXPECT_EQ(MessageBox(nullptr, "Do you want to save the changes?", "Confirmation",
                             MB_OKCANCEL | MB_ICONQUESTION),
                  IDCANCEL)
            << size.w << "x" << size.h;
        qsys::user::ShutdownWindowSystem();
    }
}

TEST(MessageBox, QuitWhileUpAnswersLikeEscAndIsPostedAgain) {
    Harness h;
    h.probe([](HWND) { PostQuitMessage(0); });
    EXPECT_EQ(MessageBox(h.main, kQuit, "Exit", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    MSG msg{};
    // The box has used up the first WM_QUIT to close itself, so finding one here shows that an
    // outer message loop would still be told to end.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

// In small terminals the question still fits: its whole text wraps to the
// width there is and every button stays on the screen, working; below the
// least box the question takes one row, says which keys answer, and they do.
TEST(MessageBox, FitsSmallTerminalsOrTakesOneRow) {
    Harness h;
    const char kSave[] = "Do you want to save the changes?";
    // The sizes lie on both sides of the limit: 20 by 6 still holds the box, while one column or
    // one row less gives the one-row form.
    struct Size {
        int cols, rows;
        bool row;   // the one-row form
    } sizes[] = {{20, 6, false}, {30, 10, false}, {45, 15, false}, {19, 6, true}, {20, 5, true}, {8, 2, true}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
        // The resize is an input event, so the loop below lets it take effect before the box
        // measures the screen.
        H->driver.pushResize(size.cols, size.rows);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        for (int answer : {IDOK, IDCANCEL}) {
            h.probe([&](HWND) {
                std::string screen;
                // The newline after each row is what lets Bracketed tell the rows apart.
                for (int y = 0; y < size.rows; ++y) screen += H->driver.row(y) + "\n";
                if (size.row) {
                    std::string expected = std::string(kSave) + "  Enter: OK, Esc: Cancel";
                    // The full line has 56 characters, so it is cut to the width, never padded: 8
                    // columns leave "Do you w".
                    expected.resize(static_cast<size_t>(size.cols));
                    EXPECT_NE(screen.find(expected), std::string::npos) << screen;
                } else {
                    // Every word of the text, and both buttons whole.
                    for (const char* word : {"Do ", "you ", "want ", "to ", "save ", "the ", "changes?"})
                        EXPECT_NE(screen.find(word), std::string::npos) << word << "\n" << screen;
                    // The angle brackets mark the button that Enter presses, here OK; the other
                    // one has square brackets.
                    EXPECT_TRUE(Bracketed(screen, "<", "OK", ">")) << screen;
                    EXPECT_TRUE(Bracketed(screen, "[", "Cancel", "]")) << screen;
                }
                if (answer == IDOK) H->key(VK_RETURN, '\r');
                else H->key(VK_ESCAPE, 27);
            });
            EXPECT_EQ(MessageBox(h.main, kSave, "Confirmation", MB_OKCANCEL | MB_ICONQUESTION), answer);
        }
    }
}
