// Every way of naming a file opens that file, and a save lands in it and in
// no other: typed in the Open dialog, picked from its list, or named on the
// command line, with long names and with 8.3 names.
#include "integration_search/ui_driver.h"

#include <map>

#include "integration_open/child_process.h"
#include "support/test_files.h"
#include "system/dos/host_dos.h"

namespace {

// Where a case starts instead of the tree's top: a directory removed
// before the start.
const std::string kRemoved = "(removed)";
constexpr int kStatusRow = 2;

struct NameCase {
    const char* what;
    std::vector<std::string> arguments = {}; // the command line; none: the Open dialog
    std::string typed = {};                  // into the dialog's name field
    std::string picked = {};                 // from the dialog's file list
    std::string target = {};                 // the file that must open, relative
    std::string reason = {};                 // or: why nothing opens, on the status row
    std::string from = {};                   // where it starts, relative; "" the top
    bool ordinaryUser = false;               // permissions matter: not as root
    std::string caption = {};                // shown in the caption with long names
};

class Naming : public testing::Test {
protected:
    void SetUp() override {
        for (const std::string& sub : {std::string("sub"), std::string("a"), std::string("a/deep"), longDir1,
                                       longDir1 + "/" + longDir2, DeepDir(), DeepDir() + "/sub",
                                       std::string("searched"), std::string("entered")})
            dir_.Mkdir(sub);
        // Under /tmp, a tree of 8.3 names only, which no alias shortens.
        char root83[] = "/tmp/qXXXXXX";
        ASSERT_TRUE(mkdtemp(root83));
        chmod(root83, 0755);
        deep83_ = root83;
        while (deep83_.size() < 240) mkdir((deep83_ += "/dddddddd").c_str(), 0755);
        symlink((dir_.path() + "/a/deep").c_str(), (dir_.path() + "/dlink").c_str());
        symlink((dir_.path() + "/nowhere").c_str(), (dir_.path() + "/dangling").c_str());
        symlink((dir_.path() + "/loop").c_str(), (dir_.path() + "/loop").c_str());
    }
    // Every file of the tree, each with contents of its own.
    std::vector<std::string> Files() const {
        return {"inner.bin", "sub/inner.bin", ".profile", "a\\b.bin", "a/b.bin", LongFile(), Twin(),
                "no", "with blank.bin", "sib.bin", "a/sib.bin", DeepDir() + "/sub/inner.bin",
                Path83(254), Path83(255), "searched/in.bin", "searched/Long Name.bin", "entered/in.bin"};
    }
    // A file whose DOS form is longer than 255 characters, and the file that
    // that form cut at 255 would name.
    std::string LongFile() const { return longDir1 + "/" + longDir2 + "/" + longName; }
    std::string Twin() const {
        size_t directories = longDir1.size() + longDir2.size() + 2;
        return longDir1 + "/" + longDir2 + "/" + longName.substr(0, 255 - directories);
    }
    // A directory whose DOS path is longer than 252 characters.
    std::string DeepDir() const { return longDir1 + "/" + longDir2 + "/" + std::string(40, 's'); }
    void TearDown() override { (void)!system(("rm -rf " + deep83_.substr(0, 12)).c_str()); }
    // A file whose host path has `length` characters, all in 8.3 names.
    std::string Path83(size_t length) const {
        std::string path = deep83_ + "/";
        return path + std::string(length - path.size(), 'f');
    }
    // A file of the tree by its path, relative to the top or absolute.
    std::string HostOf(const std::string& file) const { return file[0] == '/' ? file : dir_.path() + "/" + file; }
    std::map<std::string, std::vector<uint8_t>> WriteTree() const {
        std::map<std::string, std::vector<uint8_t>> contents;
        uint8_t mark = 1;
        for (const std::string& file : Files()) {
            std::vector<uint8_t> bytes = qtest::CountingBytes(64);
            bytes[1] = mark++;
            qtest::WriteHostFile(HostOf(file), bytes);
            chmod(HostOf(file).c_str(), 0666);
            contents[file] = bytes;
        }
        return contents;
    }

    // Opens the file as the case says, changes its first byte to 0xAB and
    // saves with OK; then exactly the target has changed on disk.  A case
    // with a reason opens nothing, says why and changes nothing.
    void Run(const NameCase& c, bool shortNames) {
        SCOPED_TRACE(std::string(c.what) + (shortNames ? ", 8.3 names" : ", long names"));
        std::map<std::string, std::vector<uint8_t>> expected = WriteTree();
        if (c.reason.empty()) expected[c.target][0] = 0xAB;
        // Search only, for every user: 0711 and 0111.
        chmod((dir_.path() + "/searched").c_str(), 0711);
        chmod((dir_.path() + "/entered").c_str(), 0111);
        bool passed = PassesInChild(
            [&] {
                if (shortNames) setenv("QUILLON_WINVER", "3.10", 1);
                std::string from = dir_.path() + "/" + (c.from == kRemoved ? "gone" : c.from);
                if (c.from == kRemoved) {
                    ASSERT_EQ(mkdir(from.c_str(), 0700), 0);
                }
                ASSERT_EQ(chdir(from.c_str()), 0);
                if (c.from == kRemoved) {
                    ASSERT_EQ(rmdir(from.c_str()), 0);
                }
                qsys::dos::InitializeFromHost();
                std::vector<std::string> args = {"quillon"};
                args.insert(args.end(), c.arguments.begin(), c.arguments.end());
                ui::Session ui(args);
                if (c.arguments.empty()) {
                    ASSERT_TRUE(ui::OnScreen(ui.driver(), "Open file"));
                    if (!c.picked.empty()) {
                        ASSERT_TRUE(ui.Click(c.picked));
                    }
                    ui.Type(c.typed);
                    ui.Key(VK_RETURN, U'\r');
                }
                if (!c.reason.empty()) {
                    EXPECT_LT(editor.fileHandle, 0);
                    auto shown = ui::Find(ui.driver(), c.reason);
                    EXPECT_TRUE(shown && shown->y == kStatusRow) << ui::Screen(ui.driver());
                    return;
                }
                ASSERT_GT(editor.fileHandle, 0) << ui::Screen(ui.driver());
                ASSERT_EQ(editor.fileSize, 64);
                if (!c.caption.empty() && !shortNames) {
                    EXPECT_NE(ui.driver().row(0).find(c.caption), std::string::npos) << ui.driver().row(0);
                }
                ASSERT_TRUE(ui.Click("VIEW", 1));
                ui.Type("ab");
                ASSERT_TRUE(ui.Click("EDIT", 1));
                ASSERT_TRUE(ui::OnScreen(ui.driver(), "Do you want to save the changes?"));
                ui.Key(VK_RETURN, U'\r');
            },
            c.ordinaryUser);
        EXPECT_TRUE(passed);
        chmod((dir_.path() + "/searched").c_str(), 0755);
        chmod((dir_.path() + "/entered").c_str(), 0755);
        for (const auto& [file, bytes] : expected)
            EXPECT_EQ(qtest::ReadHostFile(HostOf(file)), bytes) << file;
    }

    ui::TempDir dir_;
    const std::string longDir1 = std::string(100, 'p'), longDir2 = std::string(100, 'q');
    const std::string longName = "target" + std::string(60, 'x') + ".bin";
    std::string deep83_;
};

TEST_F(Naming, EveryNameOpensTheFileItNamesAndNoOther) {
    const std::string& dir = dir_.path();
    // The ordinary user needs to reach the tree, save in it and keep its journal.
    chmod(dir.c_str(), 0755);
    chmod(dir_.Mkdir("state").c_str(), 0777);
    const NameCase cases[] = {
        {"typed relative path with /", {}, "sub/inner.bin", "", "sub/inner.bin"},
        {"typed absolute path with /", {}, dir + "/sub/inner.bin", "", "sub/inner.bin"},
        {"typed C:/ path", {}, "C:" + dir + "/sub/inner.bin", "", "sub/inner.bin"},
        {"typed path with \\", {}, "sub\\inner.bin", "", "sub/inner.bin"},
        {"typed dot file", {}, ".profile", "", ".profile"},
        {"picked name holding \\", {}, "", "A_B~1.BIN", "a\\b.bin"},
        {"relative argument", {"sub/inner.bin"}, "", "", "sub/inner.bin"},
        {"absolute argument", {dir + "/sub/inner.bin"}, "", "", "sub/inner.bin"},
        {"dot file argument", {".profile"}, "", "", ".profile"},
        {"argument holding \\", {"a\\b.bin"}, "", "", "a\\b.bin"},
        {"argument longer than 255 in DOS form", {LongFile()}, "", "", LongFile()},
        {"its 255-character twin", {Twin()}, "", "", Twin()},
        {"long absolute argument", {dir + "/" + LongFile()}, "", "", LongFile()},
        {.what = "argument with a blank", .arguments = {"with blank.bin"}, .target = "with blank.bin",
         .caption = "with blank.bin"},
        {.what = "missing argument with a blank", .arguments = {"no such.bin"}, .reason = "No such file"},
        {.what = "missing absolute argument with a blank", .arguments = {dir + "/no such.bin"},
         .reason = "No such file"},
        {.what = "missing directory with a blank", .arguments = {"no such/x.bin"}, .reason = "No such file"},
        {.what = "link, then ..", .arguments = {"dlink/../sib.bin"}, .target = "a/sib.bin"},
        {.what = "typed link, then ..", .typed = "dlink\\..\\sib.bin", .target = "a/sib.bin"},
        {.what = "relative name from a removed directory", .arguments = {"tmp"}, .reason = "No such file",
         .from = kRemoved},
        {.what = "typed relative path from a directory over 252 in DOS form", .typed = "sub\\inner.bin",
         .target = DeepDir() + "/sub/inner.bin", .from = DeepDir()},
        {.what = "absolute argument of 254 characters", .arguments = {Path83(254)}, .target = Path83(254)},
        {.what = "absolute argument of 255 characters", .arguments = {Path83(255)}, .target = Path83(255)},
        {.what = "typed absolute path of 255 characters", .typed = Path83(255), .target = Path83(255)},
        {.what = "argument in a directory of mode 0711", .arguments = {"searched/in.bin"},
         .target = "searched/in.bin", .ordinaryUser = true},
        {.what = "long name in a directory of mode 0711", .arguments = {"searched/Long Name.bin"},
         .target = "searched/Long Name.bin", .ordinaryUser = true},
        {.what = "typed name in a directory of mode 0111", .typed = "entered/in.bin", .target = "entered/in.bin",
         .ordinaryUser = true},
        {.what = "dangling link", .arguments = {"dangling"}, .reason = "No such file"},
        {.what = "looping link", .arguments = {"loop"}, .reason = "No such file"},
        {.what = "a file as a directory", .arguments = {"inner.bin/"}, .reason = "Not a directory"},
        {.what = "typed file as a directory", .typed = "inner.bin\\", .reason = "Not a directory"},
    };
    for (bool shortNames : {false, true})
        for (const NameCase& c : cases) Run(c, shortNames);
}

}  // namespace
