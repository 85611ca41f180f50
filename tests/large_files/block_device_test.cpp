// Block devices on the whole program: loop devices over files of the test,
// opened, edited, saved and taken back like files, and refused a save when
// the name no longer leads to the device or the device changed size.  Loop
// devices need root: elsewhere these tests are skipped.
#include "integration_search/ui_driver.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/test_files.h"
#include "system/dos/host_dos.h"

namespace {

constexpr int kStatusRow = 2;
constexpr int kFirstHexRow = 3;
constexpr size_t kDeviceSize = 1 << 20;

// A loop device over a file, detached when it goes.
class LoopDevice {
public:
    // "" when attached (to a free device, or to the one named), else why not.
    std::string Attach(const std::string& file, bool readOnly = false, const std::string& device = "") {
        if (geteuid() != 0) return "loop devices need root";
        const int backing = open(file.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        if (backing < 0) return "cannot open " + file;
        std::string why = "no free loop device";
        // Tests running at once may take the free device first; a device
        // just detached may take a moment to be free again.
        for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
            path_ = device.empty() ? FreeDevice() : device;
            if (path_.empty()) break;
            fd_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);
            if (fd_ < 0) {
                why = "no node " + path_;
                break;
            }
            if (ioctl(fd_, LOOP_SET_FD, backing) == 0) break;
            why = "cannot attach " + path_;
            close(fd_);
            fd_ = -1;
            if (errno != EBUSY) break;
            usleep(10000);
        }
        close(backing);
        return fd_ >= 0 ? "" : why;
    }
    void Detach() {
        if (fd_ < 0) return;
        ioctl(fd_, LOOP_CLR_FD, 0);
        close(fd_);
        fd_ = -1;
    }
    // The backing file grew or shrank: the device follows.
    bool Resized() { return ioctl(fd_, LOOP_SET_CAPACITY, 0) == 0; }
    dev_t Number() const {
        struct stat st {};
        stat(path_.c_str(), &st);
        return st.st_rdev;
    }
    ~LoopDevice() { Detach(); }
    const std::string& path() const { return path_; }

private:
    static std::string FreeDevice() {
        const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        const int number = control < 0 ? -1 : ioctl(control, LOOP_CTL_GET_FREE);
        if (control >= 0) close(control);
        return number < 0 ? "" : "/dev/loop" + std::to_string(number);
    }

    std::string path_;
    int fd_ = -1;
};

// Runs the program's --undo on a name; its exit code.
int Undo(const std::string& name) {
    const std::string command = std::string(QUILLON_BINARY) + " --undo '" + name + "' >/dev/null 2>&1";
    const int status = system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class BlockDevice : public testing::Test {
protected:
    void TearDown() override {
        if (chdir("/") != 0) ADD_FAILURE();
    }
    // A file of counting bytes under a loop device, and a session that
    // opens it by a name.
    void Attach() {
        image_ = dir_.Write("a.img", qtest::CountingBytes(kDeviceSize));
        if (std::string why = loop_.Attach(image_); !why.empty()) GTEST_SKIP() << why;
    }
    void Start(const std::string& name) {
        ui_ = std::make_unique<ui::Session>(std::vector<std::string>{"quillon", name});
        ASSERT_EQ(editor.fileSize, int64_t(kDeviceSize));
    }
    void StartOnDevice() {
        Attach();
        if (!IsSkipped()) Start(loop_.path());
    }
    // OK to the save question brings "Write error", and the image keeps
    // its byte at `at`.
    void ExpectSaveRefused(int64_t at) {
        ui_->Key(VK_RETURN, U'\r');
        EXPECT_TRUE(ui::OnScreen(ui_->driver(), "Write error")) << ui::Screen(ui_->driver());
        ui_->Key(VK_RETURN, U'\r');
        EXPECT_EQ(ImageByte(at), at % 251);
    }
    // Edit mode, the byte at `at` typed as "ab", then back to view mode
    // with the save question on the screen.
    void EditAndAskToSave(int64_t at) {
        ASSERT_TRUE(ui_->Click("VIEW", 1));
        char offset[24];
        snprintf(offset, sizeof offset, "%llx", static_cast<long long>(at));
        ui_->GoTo(0, offset);
        ASSERT_EQ(editor.cursor, at);
        ui_->Type("ab");
        ASSERT_TRUE(ui_->Click("EDIT", 1));
        ASSERT_TRUE(ui::OnScreen(ui_->driver(), "Do you want to save the changes?")) << ui::Screen(ui_->driver());
    }
    void Quit() {
        ui_->Key(VK_F4, 0, qsys::display::ModAlt);
        ui_->driver().pushKey(VK_RETURN, U'\r');   // "Are you sure you want to quit?"
        ASSERT_TRUE(ui_->WaitExit());
        ui_.reset();
    }
    uint8_t ImageByte(int64_t at) { return qtest::ReadHostBytes(image_, at, 1).at(0); }

    ui::TempDir dir_;
    std::string image_;
    LoopDevice loop_;
    std::unique_ptr<ui::Session> ui_;
};

TEST_F(BlockDevice, OpensEditsSavesAndIsTakenBackLikeAFile) {
    StartOnDevice();
    if (IsSkipped()) return;
    EXPECT_NE(ui_->driver().title().find("(1,048,576 bytes)"), std::string::npos) << ui_->driver().title();
    EXPECT_EQ(ui_->driver().row(kFirstHexRow).substr(0, 22), "00000000  00 01 02 03 ");
    EXPECT_EQ(ui_->driver().row(kStatusRow).substr(40, 9), "         ") << "writable";
    const int64_t at = 0x12345;
    const uint8_t before = ImageByte(at);
    EditAndAskToSave(at);
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_FALSE(ui::OnScreen(ui_->driver(), "Write error")) << ui::Screen(ui_->driver());
    EXPECT_EQ(ImageByte(at), 0xab);
    EXPECT_EQ(ImageByte(at + 1), static_cast<uint8_t>((at + 1) % 251));
    Quit();

    EXPECT_EQ(Undo(loop_.path()), 0);
    EXPECT_EQ(ImageByte(at), before);
}

TEST_F(BlockDevice, AReadOnlyDeviceOpensReadOnly) {
    image_ = dir_.Write("a.img", qtest::CountingBytes(kDeviceSize));
    if (std::string why = loop_.Attach(image_, true); !why.empty()) GTEST_SKIP() << why;
    ui::Session ui(std::vector<std::string>{"quillon", loop_.path()});
    EXPECT_EQ(editor.fileSize, int64_t(kDeviceSize));
    EXPECT_EQ(ui.driver().row(kStatusRow).substr(40, 9), "READ ONLY") << ui::Screen(ui.driver());
}

// In the Open file dialog a device is a system file: shown with the hidden
// files, and opened from there like a file.
TEST_F(BlockDevice, OpensFromTheOpenDialogWithHiddenFilesShown) {
    Attach();
    if (IsSkipped()) return;
    ASSERT_EQ(mknod((dir_.path() + "/disk").c_str(), S_IFBLK | 0600, loop_.Number()), 0);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    qsys::dos::InitializeFromHost();   // the dialog starts in the current directory
    ui_ = std::make_unique<ui::Session>(std::vector<std::string>{"quillon"});
    ASSERT_TRUE(ui::OnScreen(ui_->driver(), "Open file")) << ui::Screen(ui_->driver());
    EXPECT_FALSE(ui::OnScreen(ui_->driver(), "disk"));
    ui_->Alt('h');
    ASSERT_TRUE(ui_->Click("disk"));
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_STREQ(editor.fileName, "disk");
    EXPECT_EQ(editor.fileSize, int64_t(kDeviceSize));
    EXPECT_EQ(ui_->driver().row(kFirstHexRow).substr(0, 22), "00000000  00 01 02 03 ");
    Quit();
}

// The program opened a node of its own that names the device; by the save
// the node names another device: nothing is written to either.
TEST_F(BlockDevice, ASaveIsRefusedWhenTheNameLeadsToAnotherDevice) {
    Attach();
    if (IsSkipped()) return;
    const std::string node = dir_.path() + "/disk";
    ASSERT_EQ(mknod(node.c_str(), S_IFBLK | 0600, loop_.Number()), 0);
    Start(node);

    const std::string other = dir_.Write("b.img", std::vector<uint8_t>(kDeviceSize, 0x77));
    LoopDevice second;
    ASSERT_EQ(second.Attach(other), "");
    const int64_t at = 0x100;
    EditAndAskToSave(at);
    ASSERT_EQ(unlink(node.c_str()), 0);
    ASSERT_EQ(mknod(node.c_str(), S_IFBLK | 0600, second.Number()), 0);
    ExpectSaveRefused(at);
    EXPECT_EQ(qtest::ReadHostBytes(other, at, 1).at(0), 0x77);
}

TEST_F(BlockDevice, ASaveIsRefusedWhenTheDeviceChangedSize) {
    StartOnDevice();
    if (IsSkipped()) return;
    const int64_t at = 0x2000;
    EditAndAskToSave(at);
    ASSERT_EQ(truncate(image_.c_str(), 2 * kDeviceSize), 0);
    ASSERT_TRUE(loop_.Resized());
    ExpectSaveRefused(at);
}

// Detached and attached again to another file of the same size: the
// device is the same number, but the bytes the save wrote are not there,
// so --undo writes nothing over the other file.
TEST_F(BlockDevice, UndoLeavesAnotherFileOnTheSameDeviceAlone) {
    StartOnDevice();
    if (IsSkipped()) return;
    const int64_t at = 0x3000;
    EditAndAskToSave(at);
    ui_->Key(VK_RETURN, U'\r');
    ASSERT_EQ(ImageByte(at), 0xab);
    Quit();

    const std::string device = loop_.path();
    loop_.Detach();
    const std::string other = dir_.Write("b.img", std::vector<uint8_t>(kDeviceSize, 0x77));
    ASSERT_EQ(loop_.Attach(other, false, device), "");
    EXPECT_EQ(Undo(device), 1);
    EXPECT_EQ(qtest::ReadHostBytes(other, at, 1).at(0), 0x77);
    EXPECT_EQ(ImageByte(at), 0xab);
}

}  // namespace
