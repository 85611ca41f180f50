// Every way of naming a file opens that file, and a save lands in it and in
// no other: typed in the Open dialog, picked from its list, or named on the
// command line, with long names and with 8.3 names.
#include "integration_search/ui_driver.h"

#include <map>

#include "integration_open/child_process.h"
#include "support/test_files.h"
#include "system/dos/host_dos.h"

namespace {

struct NameCase {
    const char* what;
    std::vector<std::string> arguments;   // the command line; none: the Open dialog
    std::string typed;                    // into the dialog's name field
    std::string picked;                   // from the dialog's file list
    std::string target;                   // the file that must open, relative
};

class Naming : public testing::Test {
protected:
    void SetUp() override {
        for (const std::string& sub : {std::string("sub"), std::string("a"), longDir1, longDir1 + "/" + longDir2}) dir_.Mkdir(sub);
    }
    // Every file of the tree, each with contents of its own.
    std::vector<std::string> Files() const {
        return {"inner.bin", "sub/inner.bin", ".profile", "a\\b.bin", "a/b.bin", LongFile(), Twin()};
    }
    // A file whose DOS form is longer than 255 characters, and the file that
    // that form cut at 255 would name.
    std::string LongFile() const { return longDir1 + "/" + longDir2 + "/" + longName; }
    std::string Twin() const {
        size_t directories = longDir1.size() + longDir2.size() + 2;
        return longDir1 + "/" + longDir2 + "/" + longName.substr(0, 255 - directories);
    }
    std::map<std::string, std::vector<uint8_t>> WriteTree() const {
        std::map<std::string, std::vector<uint8_t>> contents;
        uint8_t mark = 1;
        for (const std::string& file : Files()) {
            std::vector<uint8_t> bytes = qtest::CountingBytes(64);
            bytes[1] = mark++;
            qtest::WriteHostFile(dir_.path() + "/" + file, bytes);
            contents[file] = bytes;
        }
        return contents;
    }

    // Opens the file as the case says, changes its first byte to 0xAB and
    // saves with OK; then exactly the target has changed on disk.
    void Run(const NameCase& c, bool shortNames) {
        SCOPED_TRACE(std::string(c.what) + (shortNames ? ", 8.3 names" : ", long names"));
        std::map<std::string, std::vector<uint8_t>> expected = WriteTree();
        expected[c.target][0] = 0xAB;
        bool passed = PassesInChild([&] {
            if (shortNames) setenv("QUILLON_WINVER", "3.10", 1);
            ASSERT_EQ(chdir(dir_.path().c_str()), 0);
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
            ASSERT_GT(editor.fileHandle, 0) << ui::Screen(ui.driver());
            ASSERT_EQ(editor.fileSize, 64);
            ASSERT_TRUE(ui.Click("VIEW", 1));
            ui.Type("ab");
            ASSERT_TRUE(ui.Click("EDIT", 1));
            ASSERT_TRUE(ui::OnScreen(ui.driver(), "Do you want to save the changes?"));
            ui.Key(VK_RETURN, U'\r');
        });
        EXPECT_TRUE(passed);
        for (const auto& [file, bytes] : expected)
            EXPECT_EQ(qtest::ReadHostFile(dir_.path() + "/" + file), bytes) << file;
    }

    ui::TempDir dir_;
    const std::string longDir1 = std::string(100, 'p'), longDir2 = std::string(100, 'q');
    const std::string longName = "target" + std::string(60, 'x') + ".bin";
};

TEST_F(Naming, EveryNameOpensTheFileItNamesAndNoOther) {
    const std::string& dir = dir_.path();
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
    };
    for (bool shortNames : {false, true})
        for (const NameCase& c : cases) Run(c, shortNames);
}

}  // namespace
