// Finding the help file: directory order, names without regard to case,
// DOS-style names, and what is not a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "help/help_locate.h"

using namespace qsys::help;
namespace fs = std::filesystem;

namespace {

// A directory tree that lives as long as the test. The process id in its name keeps test processes
// running at the same time apart, and whatever an earlier process with the same id left behind is
// removed first.
struct TempTree {
    fs::path root;
    TempTree() {
        root = fs::temp_directory_path() / ("help_locate_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "first");
        fs::create_directories(root / "second");
    }
    ~TempTree() { fs::remove_all(root); }
    std::string write(const std::string& relative, const std::string& text) {
        // The stream is a temporary, so it is closed at the end of this statement and the text can
        // be read as soon as the path is returned.
        std::ofstream(root / relative, std::ios::binary) << text;
        return (root / relative).string();
    }
    std::string dir(const char* name) const { return (root / name).string(); }
};

}  // namespace

TEST(HelpLocate, SearchesTheDirectoriesInOrder) {
    TempTree tree;
    const std::string lower = tree.write("second/quillon.hlp", "lower");
    const std::vector<std::string> dirs = {tree.dir("missing"), tree.dir("first"), tree.dir("second")};
    EXPECT_EQ(LocateHelpFile("QUILLON.HLP", dirs), lower);            // case-insensitive
    EXPECT_EQ(LocateHelpFile("C:\\HELP\\QUILLON.HLP", dirs), lower);  // only the name counts
    const std::string upper = tree.write("first/QUILLON.HLP", "upper");
    EXPECT_EQ(LocateHelpFile("Quillon.hlp", dirs), upper);            // the first directory wins
    EXPECT_EQ(LocateHelpFile("OTHER.HLP", dirs), "");
    EXPECT_EQ(LocateHelpFile("", dirs), "");
    EXPECT_EQ(LocateHelpFile("..", dirs), "");

    fs::create_directories(tree.root / "first" / "DIR.HLP");          // a directory is no file
    EXPECT_EQ(LocateHelpFile("DIR.HLP", dirs), "");

    EXPECT_EQ(ReadHelpFile(upper), std::optional<std::string>("upper"));
    EXPECT_EQ(ReadHelpFile(tree.dir("nothing")), std::nullopt);
    // A text past the limit is cut there; one a byte short of it is whole.
    for (size_t size : {kMaxHelpFileBytes + 100, kMaxHelpFileBytes - 1}) {
        std::string text(size, 'x');
        text[size - 1] = 'y';
        const std::optional<std::string> read = ReadHelpFile(tree.write("first/BIG.HLP", text));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, text.substr(0, kMaxHelpFileBytes)) << size;
    }
}

TEST(HelpLocate, LooksInTheInstalledDataDirectoryThenBesideTheProgram) {
    // The data directory is share/quillon next to the program's directory, whatever that one is
    // called: both /opt/q/bin and /srv/build are replaced by their parent. An unknown program
    // directory, given as an empty string, yields no places to search.
    EXPECT_EQ(HelpSearchDirectories("/opt/q/bin"),
              (std::vector<std::string>{"/opt/q/share/quillon", "/opt/q/bin"}));
    EXPECT_EQ(HelpSearchDirectories("/srv/build"),
              (std::vector<std::string>{"/srv/share/quillon", "/srv/build"}));
    EXPECT_TRUE(HelpSearchDirectories("").empty());
}
