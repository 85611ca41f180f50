// The order in which the queue hands out messages, WM_QUIT, key translation.
#include "wm_fixture.h"
#include "user/window_manager.h"

#include <string>

using qsys::display::InputEvent;
using qsys::display::ModAlt;
using qsys::display::ModCtrl;

namespace wmtest {
namespace {

// Checks the order in which messages leave the queue, how keys turn into characters, and how
// handles, destruction, window text and extra bytes behave. Take() removes one message without
// waiting, translating or dispatching, so a test can follow the queue step by step; on an empty
// queue it records a failure and returns a zeroed message. The other queue tests call GetMessage
// themselves or run Pump() and read the log afterwards. A WM_PAINT that was only taken stays due
// until its update area is validated.
MSG Take() {
    MSG msg = {};
    EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    return msg;
}

TEST_F(WmTest, PostedThenInputThenPaintThenTimer) {
    HWND hwnd = MakeMain();
    Pump();
    driver.setAutoClock(false);
    // The sources are filled in the reverse of the expected order, timer first and posted messages
    // last, so order of arrival cannot explain the result.
    SetTimer(hwnd, 7, 10, nullptr);
    driver.advanceClock(10);
    InvalidateRect(hwnd, nullptr, FALSE);
    driver.pushKey('A', 'a');
    PostMessage(hwnd, WM_USER + 1, 0, 0);
    PostMessage(hwnd, WM_USER + 2, 0, 0);

    EXPECT_EQ(Take().message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(Take().message, static_cast<UINT>(WM_USER + 2));
    // Take() does not translate, so no WM_CHAR slips in between this key and the paint.
    MSG key = Take();
    EXPECT_EQ(key.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(key.wParam, static_cast<WPARAM>('A'));
    MSG paint = Take();
    EXPECT_EQ(paint.message, static_cast<UINT>(WM_PAINT));
    // Without this dispatch the update area would remain and the next Take() would get WM_PAINT
    // again, not the timer.
    DispatchMessage(&paint);   // validates through DefWindowProc
    MSG timer = Take();
    EXPECT_EQ(timer.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(timer.wParam, 7u);
    MSG none;
    EXPECT_FALSE(PeekMessage(&none, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WmTest, QuitComesAfterThePostedMessages) {
    HWND hwnd = MakeMain();
    Pump();
    PostMessage(hwnd, WM_USER, 1, 0);
    // The quit request lies between two posted messages, yet both must come out before it.
    PostQuitMessage(3);
    PostMessage(hwnd, WM_USER, 2, 0);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 2u);
    // GetMessage returns FALSE for WM_QUIT but still fills in `msg`, whose wParam carries the exit
    // code.
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(WmTest, PaintMessagesAreValidatedByBeginPaint) {
    HWND hwnd = MakeMain();
    Pump();
    Clear();
    InvalidateRect(hwnd, nullptr, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);   // one update area, one paint
    Pump();
    EXPECT_EQ(Of(WM_PAINT).size(), 1u);
    EXPECT_EQ(Of(WM_ERASEBKGND).size(), 1u);
    Clear();
    InvalidateRect(hwnd, nullptr, FALSE);
    // Validating takes back the pending update, so the pump finds nothing to paint.
    ValidateRect(hwnd, nullptr);
    Pump();
    EXPECT_TRUE(Of(WM_PAINT).empty());
}

// The characters TranslateMessage posts for one key.
std::vector<Received> CharsFor(WmTest& t, const InputEvent& key) {
    // The log is cleared after the push and before the pump, so it holds only what handling this
    // key brings.
    t.driver.push(key);
    t.Clear();
    t.Pump();
    std::vector<Received> out;
    for (const Received& r : t.log)
        if (r.message == WM_CHAR || r.message == WM_SYSCHAR) out.push_back(r);
    return out;
}

// Builds a key event. A `vk` of 0 describes a character that comes without a key code, and
// `pasted` marks text that must not act as a command.
InputEvent Key(uint16_t vk, char32_t ch, uint8_t mods = 0, bool pasted = false) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.vk = vk;
    e.ch = ch;
    e.mods = mods;
    e.pasted = pasted;
    return e;
}

TEST_F(WmTest, TranslateMessagePostsTheTypedCharacter) {
    HWND hwnd = MakeMain();
    Pump();
    ASSERT_EQ(GetFocus(), hwnd);
    // `chars` lists one wParam per message, since a character beyond ASCII arrives as its UTF-8
    // bytes: U+00E9 gives 0xC3, 0xA9. Ctrl+C gives 'C' & 0x1F = 3. For VK_UP nothing is posted, so
    // its `message` is not compared.
    struct Case {
        InputEvent key;
        std::vector<WPARAM> chars;
        UINT message;
    } cases[] = {
        {Key(0, 'a'), {'a'}, WM_CHAR},
        {Key('A', 'A'), {'A'}, WM_CHAR},
        {Key(VK_RETURN, 0), {'\r'}, WM_CHAR},
        {Key(VK_BACK, 0), {8}, WM_CHAR},
        {Key(VK_TAB, 0), {9}, WM_CHAR},
        {Key(VK_ESCAPE, 0), {27}, WM_CHAR},
        {Key('C', 0, ModCtrl), {3}, WM_CHAR},
        {Key(0, U'é'), {0xC3, 0xA9}, WM_CHAR},
        {Key(0, U'€'), {0xE2, 0x82, 0xAC}, WM_CHAR},
        {Key('X', 'x', ModAlt), {'x'}, WM_SYSCHAR},
        {Key(VK_UP, 0), {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<Received> got = CharsFor(*this, c.key);
        // This has to be an ASSERT: the loop below indexes `c.chars` by the size of `got`.
        ASSERT_EQ(got.size(), c.chars.size()) << "vk " << c.key.vk << " ch " << static_cast<int>(c.key.ch);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].wParam, c.chars[i]);
            EXPECT_EQ(got[i].message, c.message);
        }
    }
}

TEST_F(WmTest, AltKeysAreSystemKeysWithTheAltBit) {
    MakeMain();
    Pump();
    driver.push(Key('F', 'f', ModAlt));
    Clear();
    Pump();
    auto down = Of(WM_SYSKEYDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_TRUE(down[0].lParam & KF_ALTDOWN_LPARAM);
    // With Alt held the system message replaces the plain one; it does not come in addition.
    EXPECT_TRUE(Of(WM_KEYDOWN).empty());
}

TEST_F(WmTest, PastedCharactersArriveWithoutKeyDown) {
    MakeMain();
    Pump();
    Clear();
    driver.push(Key(0, 'q', 0, true));
    driver.push(Key(0, U'ü', 0, true));
    driver.push(Key(VK_RETURN, '\r', 0, true));   // a pasted control is no command
    driver.push(Key(0, 0x1B, 0, true));
    Pump();
    EXPECT_TRUE(Of(WM_KEYDOWN).empty());
    EXPECT_TRUE(Of(WM_SYSKEYDOWN).empty());
    std::vector<WPARAM> chars;
    for (const Received& r : Of(WM_CHAR)) chars.push_back(r.wParam);
    // U+00FC arrives as 0xC3, 0xBC. The pasted Return and the 0x1B leave no trace, neither as key
    // nor as character.
    EXPECT_EQ(chars, (std::vector<WPARAM>{'q', 0xC3, 0xBC}));
}

TEST_F(WmTest, StaleHandlesAreDetected) {
    HWND hwnd = MakeMain();
    Pump();
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_FALSE(IsWindow(hwnd));
    // Each call with the dead handle has to report failure, or 0 for SendMessage.
    EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(hwnd));
    // A new window takes the old slot (the low word) but not the old handle.
    HWND next = MakeMain();
    EXPECT_NE(next, hwnd);
    // The low word is the same slot, so the difference between the two handles lies in the bits
    // above it.
    EXPECT_EQ(LOWORD(reinterpret_cast<uintptr_t>(next)), LOWORD(reinterpret_cast<uintptr_t>(hwnd)));
    EXPECT_FALSE(IsWindow(hwnd));
    // The slot is in use again, so a check of the slot alone would let this message through to
    // `next`.
    EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_TRUE(IsWindow(next));
}

TEST_F(WmTest, SlotsAreReusedSoTheTableStaysSmall) {
    HWND main = MakeMain();
    std::vector<HWND> seen;
    for (int i = 0; i < 20000; ++i) {
        HWND child = CreateWindow("TestClass", "", WS_CHILD, 0, 0, 8, 16, main, nullptr, nullptr, nullptr);
        ASSERT_TRUE(child);
        // Every thousandth handle is kept, 20 in all, to check after the loop that old ones stay
        // dead.
        if (i % 1000 == 0) seen.push_back(child);
        DestroyWindow(child);
    }
    // After 20000 children the table may hold three records at most, so slots must be reused
    // rather than appended.
    EXPECT_LE(qsys::user::WM().windows.size(), 3u);
    for (HWND old : seen) EXPECT_FALSE(IsWindow(old));
    EXPECT_TRUE(IsWindow(main));
}

// Past the generations a slot can count, the slot is retired: its first
// handle must not come back when the count would wrap.
TEST_F(WmTest, AHandleNeverComesBackHoweverOftenItsSlotIsReused) {
    HWND main = MakeMain();
    auto makeChild = [main] {
        return CreateWindow("TestClass", "", WS_CHILD, 0, 0, 8, 16, main, nullptr, nullptr, nullptr);
    };
    HWND first = makeChild();
    ASSERT_TRUE(first);
    DestroyWindow(first);
    // Handles stay below 2^31 and the slot takes the low 16 bits, which leaves 15 bits or 32768
    // values for the count. 70000 rounds go past that more than twice, so a count that wrapped
    // would bring `first` back.
    for (int i = 0; i < 70000; ++i) {
        HWND child = makeChild();
        ASSERT_NE(child, first) << i;
        ASSERT_LT(reinterpret_cast<uintptr_t>(child), uintptr_t{1} << 31) << i;   // a positive 32-bit number
        DestroyWindow(child);
    }
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(main));
}

TEST_F(WmTest, DestroyWindowSendsDestroyToParentThenChildren) {
    HWND main = MakeMain();
    // For a child window the menu argument carries its control number, which GetDlgItem looks up.
    HWND child = CreateWindow("TestClass", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 16, main,
                              reinterpret_cast<HMENU>(42), nullptr, nullptr);
    ASSERT_TRUE(child);
    EXPECT_EQ(GetDlgItem(main, 42), child);
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    Pump();
    Clear();
    DestroyWindow(main);
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Received& r : log)
        if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) seen.push_back({r.hwnd, r.message});
    // WM_DESTROY runs from the parent down, while WM_NCDESTROY reaches the parent only after the
    // child is finished. The children therefore still exist when the parent handles its
    // WM_DESTROY.
    std::vector<std::pair<HWND, UINT>> expected = {
        {main, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {main, WM_NCDESTROY}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WmTest, WindowTextHonoursTheBufferSize) {
    HWND hwnd = MakeMain("Quillon");
    // The filler makes a missing terminator show up in the comparison.
    char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
    // The size of 5 includes the terminator, so four characters are copied and counted.
    EXPECT_EQ(GetWindowText(hwnd, buffer, 5), 4);
    EXPECT_STREQ(buffer, "Quil");
    EXPECT_EQ(GetWindowTextLength(hwnd), 7);
    // Room for one byte is room for the terminator alone.
    char one[1] = {'x'};
    EXPECT_EQ(GetWindowText(hwnd, one, 1), 0);
    EXPECT_EQ(one[0], '\0');
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Quillon - a.bin"));
    Pump();
    EXPECT_EQ(driver.title(), "Quillon - a.bin");
}

TEST_F(WmTest, WindowLongsAndExtraBytes) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    // Room for two values, at offsets 0 and sizeof(LONG_PTR).
    wc.cbWndExtra = 2 * sizeof(LONG_PTR);
    wc.lpszClassName = "ExtraClass";
    ASSERT_TRUE(RegisterClass(&wc));
    EXPECT_FALSE(RegisterClass(&wc));   // names are unique, without regard to case
    HWND hwnd = CreateWindow("extraclass", "", WS_POPUP, 0, 0, 8, 16, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    // The return value is the previous content, so 0 also shows that the extra bytes start out
    // cleared.
    EXPECT_EQ(SetWindowLong(hwnd, sizeof(LONG_PTR), 1234), 0);
    EXPECT_EQ(GetWindowLong(hwnd, sizeof(LONG_PTR)), 1234);
    // The neighbouring value must be untouched by the write above.
    EXPECT_EQ(GetWindowLong(hwnd, 0), 0);
    EXPECT_EQ(GetWindowLong(hwnd, 64), 0);   // past the extra bytes
    SetWindowLong(hwnd, GWL_USERDATA, 99);
    EXPECT_EQ(GetWindowLong(hwnd, GWL_USERDATA), 99);
    EXPECT_EQ(GetWindowLong(hwnd, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&DefWindowProc));
    char name[32];
    GetClassName(hwnd, name, sizeof name);
    // The class was looked up in lower case, but the name comes back as it was registered.
    EXPECT_STREQ(name, "ExtraClass");
}

}  // namespace
}  // namespace wmtest
