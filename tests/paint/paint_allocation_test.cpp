// A repaint of the hex view allocates nothing: the page is formatted into
// fixed buffers and drawn cell by cell.  Every allocation of this test
// executable is counted while the window repaints.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "app/application.h"
#include "dialog/dialog_init.h"
#include "display/headless_driver.h"
#include "runtime/kernel.h"
#include "state/editor_state.h"
#include "user/window_system.h"

namespace {
// Constant-initialized, so allocations made by other static initializers before main are counted
// on a valid counter.
std::atomic<long> allocations{0};
}

// Replaces the global operator new for the whole executable, and the default array and nothrow
// forms end up here too. Direct malloc calls are not counted. A request for 0 bytes asks for 1,
// because malloc(0) may return null, which would be taken for failure.
void* operator new(size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both the plain and the sized delete
// must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

class PaintAllocation : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = ::testing::TempDir() + "quillon_paint_" + std::to_string(::getpid()) + ".bin";
        int fd = ::open(path_.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        std::string bytes(1 << 20, '\0');
        // Adding i / 16 makes neighbouring rows differ: byte 0 is 0, while byte 16, which starts
        // the next row, is 112 + 1 = 113.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 16);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(fd);

        qsys::user::InitWindowSystem(driver_);
        qsys::dialog::RegisterSystemClasses(qsys::CreateInstance(nullptr));
        HINSTANCE instance = qsys::CreateInstance(&ProgramResources);
        // Static because the global editor keeps pointers into it after SetUp returns.
        static uint8_t buffer[2 * kWindowSize];
        editor.windowBuffer = buffer;
        editor.loadedBuffer = buffer + kWindowSize;
        ASSERT_TRUE(RegisterMainClass(instance));
        std::string line = "C:" + path_;
        for (char& c : line)
            if (c == '/') c = '\\';
        ASSERT_TRUE(InitMainWindow(instance, line.data(), SW_SHOWNORMAL));
        // The first paints must be over before a test starts counting.
        Settle();
        ASSERT_GT(editor.fileHandle, 0);
    }
    void TearDown() override { ::unlink(path_.c_str()); }

    // Handles everything queued (the first paints, the title), as the loop would.
    void Settle() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // Takes a plain function pointer, so passing the action cannot itself allocate; the lambdas
    // given to it therefore capture nothing.
    long AllocationsDuring(void (*action)()) {
        long before = allocations.load();
        action();
        return allocations.load() - before;
    }

    qsys::display::HeadlessDriver driver_{100, 40};
    std::string path_;
};

TEST_F(PaintAllocation, RepaintingThePageAllocatesNothing) {
    EXPECT_EQ(AllocationsDuring([] {
                  InvalidateRect(editor.mainWindow, nullptr, TRUE);
                  // UpdateWindow paints before it returns, so the repaint falls inside the counted
                  // span.
                  UpdateWindow(editor.mainWindow);
              }),
              0);
}

TEST_F(PaintAllocation, ScrollingAndMovingTheWindowAllocateNothing) {
    EXPECT_EQ(AllocationsDuring([] {
                  SendMessage(editor.mainWindow, WM_VSCROLL, SB_LINEDOWN, 0);
                  UpdateWindow(editor.mainWindow);
                  // Far into the file: the paint reads a new window first.
                  SendMessage(editor.mainWindow, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(20000, 0));
                  UpdateWindow(editor.mainWindow);
              }),
              0);
    // Shows that the window really moved, so the zero above covers a paint that had to read.
    EXPECT_GT(editor.windowBase, 0);
}

}  // namespace
