// The item list gives every string the index a plain sorted insertion
// would, across the blocks it keeps them in.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dialog/item_list.h"

using qsys::dialog::ItemList;
using qsys::dialog::LessNoCase;

// Feeds the same random strings to an ItemList and to a plain vector and expects equal indices and
// contents, once sorted and once in insertion order. Prefix search and clearing are then checked
// on the filled list.
TEST(ItemList, ManyInsertionsMatchAPlainSortedVector) {
    for (bool sorted : {true, false}) {
        SCOPED_TRACE(sorted);
        // The fixed seed repeats the same sequence in every run, so a failing step can be
        // reproduced.
        std::mt19937 random(11);
        ItemList list;
        list.sorted = sorted;
        std::vector<std::string> reference;
        // Few distinct names, in both cases, so that equal keys meet often.
        for (int i = 0; i < 3000; ++i) {
            std::string name = std::to_string(random() % 700);
            if (random() % 2) name = "A" + name;
            else name = "a" + name;
            // upper_bound puts a new string behind its equals: with "A5" present, "a5" goes after
            // it.
            auto at = sorted ? std::upper_bound(reference.begin(), reference.end(), name,
                                                [](const std::string& a, const std::string& b) { return LessNoCase(a, b); })
                             : reference.end();
            // The index is taken before the insertion, which invalidates the iterator.
            const int expected = static_cast<int>(at - reference.begin());
            reference.insert(at, name);
            ASSERT_EQ(list.add(name), expected) << i;
        }
        ASSERT_EQ(list.count(), static_cast<int>(reference.size()));
        for (int i = 0; i < list.count(); ++i) ASSERT_EQ(list.at(i), reference[static_cast<size_t>(i)]) << i;
        const std::string prefix = reference[2000];
        // Two strings match here when neither sorts before the other, which ignores case.
        auto begins = [&](const std::string& item) {
            return item.size() >= prefix.size() && !LessNoCase(item.substr(0, prefix.size()), prefix) &&
                   !LessNoCase(prefix, item.substr(0, prefix.size()));
        };
        EXPECT_EQ(list.findPrefix(-1, prefix),
                  static_cast<int>(std::find_if(reference.begin(), reference.end(), begins) - reference.begin()));
        list.clear();
        EXPECT_EQ(list.count(), 0);
        EXPECT_EQ(list.add("x"), 0);
    }
}
