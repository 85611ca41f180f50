// The program's procedures on a headless window system in the test's own
// thread: files in a scratch directory, message boxes answered by keys
// queued before the call that asks, and a plain window that counts paints.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialog/dialog_init.h"
#include "display/headless_driver.h"
#include "document/open_document.h"
#include "dos/host_dos.h"
#include "runtime/kernel.h"
#include "state/editor_state.h"
#include "support/test_files.h"
#include "user/window_system.h"
#include "view/scrolling.h"

class ProgramTest : public testing::Test {
protected:
    qsys::display::HeadlessDriver driver{100, 40};
    std::string root;
    uint8_t buffer[kWindowSize];
    uint8_t loaded[kWindowSize];
    HWND window = nullptr;
    static inline int paints = 0;

    void SetUp() override {
        // Read-only files refuse writes only to an ordinary user.
        if (geteuid() == 0) { ASSERT_TRUE(setgid(65534) == 0 && setuid(65534) == 0); }
        char name[] = "/tmp/quillon-program-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        qsys::dos::InitializeFromHost();
        qsys::user::InitWindowSystem(driver);
        qsys::dialog::RegisterSystemClasses(qsys::CreateInstance(nullptr));
        memset(buffer, 0xEE, sizeof buffer);
        editor.windowBuffer = buffer;
        editor.loadedBuffer = loaded;
        // Save journals go to the scratch directory.
        setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
        editor.cursor = -1;
        memcpy(editor.statusRow, "Offset:", 7);
        memset(editor.statusRow + 7, ' ', kStatusColumns - 7);
    }
    void TearDown() override {
        editor.modified = 0;
        if (editor.fileHandle > 0) OpenDocument("");
        if (window) DestroyWindow(window);
        qsys::user::ShutdownWindowSystem();
        nftw(root.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }

    std::string Host(const std::string& name) const { return root + "/" + name; }
    static std::string Dos(const std::string& host) {
        std::string dos = "C:" + host;
        for (char& c : dos)
            if (c == '/') c = '\\';
        return dos;
    }
    std::string MakeFile(const std::string& name, const std::vector<uint8_t>& bytes, mode_t mode = 0644) {
        EXPECT_TRUE(qtest::WriteHostFile(Host(name), bytes, mode)) << name;
        return Dos(Host(name));
    }
    // A file whose byte i is i mod 251, so every window looks different.
    static std::vector<uint8_t> Pattern(size_t size) { return qtest::CountingBytes(size); }
    std::vector<uint8_t> ReadHost(const std::string& name) { return qtest::ReadHostFile(Host(name)); }
    void OpenFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        OpenDocument(MakeFile(name, bytes).c_str());
        ASSERT_GT(editor.fileHandle, 0);
    }

    // Answers for the next message box, queued before the call that shows it
    // and given after a pause, as a person answers a question that stopped
    // their typing.
    void AnswerOk() { Answer(VK_RETURN, U'\r'); }
    void AnswerCancel() { Answer(VK_ESCAPE, 0x1B); }
    void Answer(uint16_t vk, char32_t ch) {
        driver.advanceClock(500);
        driver.pushKey(vk, ch);
    }

    // The geometry of an 8 x 16 font after a first paint, with `rows` text
    // rows in the client area.
    static void SetGeometry(int rows, int columns = 100) {
        editor.charWidth = 8;
        editor.charHeight = 16;
        editor.clientRect = {0, 0, static_cast<int16_t>(columns * 8), static_cast<int16_t>(rows * 16)};
        editor.pageLines = static_cast<int16_t>(rows);
    }

    // A plain visible window that counts its paints, standing in for the
    // main window where a procedure needs a real one.
    HWND MakeWindow() {
        WNDCLASS wc = {};
        wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_PAINT) {
                ++paints;
                PAINTSTRUCT ps;
                BeginPaint(hwnd, &ps);
                EndPaint(hwnd, &ps);
                return 0;
            }
            return DefWindowProc(hwnd, message, wParam, lParam);
        };
        HINSTANCE instance = qsys::CreateInstance(nullptr);
        wc.hInstance = instance;
        wc.lpszClassName = "ProgramTestWindow";
        RegisterClass(&wc);
        window = CreateWindow("ProgramTestWindow", "Test", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        return window;
    }
    // A file of `size` counting bytes in edit mode, on a window of its own
    // with the geometry of `rows` text rows: the cursor at `at` with its
    // mark, the view at the top.
    void EditFile(size_t size, FileOffset at, uint8_t mode, int rows, int columns = 100) {
        MakeWindow();
        editor.mainWindow = window;
        OpenFile("a.bin", Pattern(size));
        SetGeometry(rows, columns);
        ComputeScrollRanges();
        editor.editMode = mode;
        editor.cursor = editor.markStart = at;
        editor.markLength = 1;
        editor.nibble = 0;
    }
    // Paints that the calls since the last one asked for.
    int PaintsSince() {
        int before = paints;
        UpdateWindow(window);
        return paints - before;
    }
};
