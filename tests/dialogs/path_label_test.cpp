// Fitting the current path to the label above the directory list.
#include <gtest/gtest.h>

#include "dialogs/path_label.h"

namespace {

TEST(PathLabel, KeepsTheDriveAndTheEndWithAnEllipsisBetween) {
    struct Case {
        const char* path;
        int cols;
        const char* shown;
    } cases[] = {
        {"C:\\", 23, "C:\\"},
        {"C:\\data\\sub dir\\", 16, "C:\\data\\sub dir\\"},                  // fits exactly
        {"C:\\data\\more\\sub dir\\", 16, "C:\\\u2026\\sub dir\\"},        // from a backslash
        {"C:\\a\\b\\c\\d\\e\\", 9, "C:\\\u2026\\d\\e\\"},
        {"C:\\very long name\\", 10, "C:\\\u2026 name\\"},                  // the last name cut
        {"C:\\\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\\", 8, "C:\\\u2026\u00e9\u00e9\u00e9\\"},   // by characters
        {"C:\\abcdef\\", 4, "C:\\\u2026"},
        {"C:\\abcdef\\", 2, "C\u2026"},
        {"C:\\abcdef\\", 0, ""},
    };
    for (const Case& c : cases) {
        char out[256];
        FitPathToLabel(c.path, c.cols, out, sizeof out);
        EXPECT_STREQ(out, c.shown) << c.path << " in " << c.cols;
    }
}

TEST(PathLabel, NeverOverrunsItsBuffer) {
    char out[6];
    FitPathToLabel("C:\\a long path\\", 40, out, sizeof out);
    EXPECT_STREQ(out, "C:\\a ");
    FitPathToLabel("C:\\\u00e9\u00e9\\", 40, out, sizeof out);   // no half of a character
    EXPECT_STREQ(out, "C:\\\u00e9");
}

}  // namespace
