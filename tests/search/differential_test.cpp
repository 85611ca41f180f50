// The engine against a plain reference on random files and patterns: every
// search forwards and backwards from random starts, and every count, finds
// exactly the matches that trying each offset in turn finds.  Files are cut
// to put matches across window seams and at the first and last bytes; the
// alphabet is small, so matches overlap, and patterns carry wildcards and
// case folding.
#include "search/engine_fixture.h"

#include <random>

namespace {

struct Pattern {
    std::vector<uint8_t> bytes, anyBits;
    bool ignoreCase = false;
};

bool MatchesAt(const std::vector<uint8_t>& file, size_t at, const Pattern& p) {
    if (p.bytes.empty() || at + p.bytes.size() > file.size()) return false;
    for (size_t i = 0; i < p.bytes.size(); ++i) {
        uint8_t a = file[at + i], b = p.bytes[i];
        if (p.ignoreCase) {
            if (a >= 'a' && a <= 'z') a -= 0x20;
            if (b >= 'a' && b <= 'z') b -= 0x20;
        }
        if (((a ^ b) & ~p.anyBits[i]) != 0) return false;
    }
    return true;
}

class Differential : public EngineOnAFile {
protected:
    void Use(const Pattern& p) {
        memcpy(editor.pattern, p.bytes.data(), p.bytes.size());
        memcpy(editor.patternAnyBits, p.anyBits.data(), p.anyBits.size());
        editor.patternLength = static_cast<int16_t>(p.bytes.size());
        editor.ignoreCase = p.ignoreCase;
    }
};

TEST_F(Differential, ForwardBackwardAndCountAgreeWithTryingEveryOffset) {
    std::mt19937 random(24);
    const uint8_t alphabet[] = {'a', 'b', 'A', 'B', 0x00, 0x41 ^ 0x10, 0xE1};
    const FileOffset sizes[] = {1, 2, 17, kWindowSize - 1, kWindowSize, kWindowSize + 1, 2 * kWindowSize + 7,
                                3 * kWindowSize};
    int searches = 0, seamMatches = 0;
    for (int round = 0; round < 160; ++round) {
        const FileOffset size = sizes[round % std::size(sizes)];
        std::vector<uint8_t> file(static_cast<size_t>(size));
        // Mostly one byte, with runs of the alphabet: sparse and dense matches.
        const int density = 1 + static_cast<int>(random() % 8);
        for (uint8_t& b : file) b = random() % density == 0 ? alphabet[random() % std::size(alphabet)] : 'b';
        Open(file);
        for (int k = 0; k < 6; ++k) {
            Pattern p;
            const size_t length = 1 + random() % (k == 5 ? 40 : 5);
            // Often a piece of the file, so that there are matches, else random.
            const size_t from = random() % file.size();
            for (size_t i = 0; i < length; ++i) {
                const bool copy = random() % 4 != 0 && from + i < file.size();
                p.bytes.push_back(copy ? file[from + i] : alphabet[random() % std::size(alphabet)]);
                const uint8_t wild[] = {0, 0, 0, 0, 0x0F, 0xF0, 0xFF};
                p.anyBits.push_back(wild[random() % std::size(wild)]);
            }
            if (std::all_of(p.anyBits.begin(), p.anyBits.end(), [](uint8_t w) { return w == 0xFF; })) p.anyBits[0] = 0;
            p.ignoreCase = random() % 3 == 0;
            Use(p);
            std::vector<FileOffset> matches;
            for (size_t at = 0; at < file.size(); ++at)
                if (MatchesAt(file, at, p)) matches.push_back(static_cast<FileOffset>(at));
            for (FileOffset at : matches)
                if (at / kWindowSize != (at + static_cast<FileOffset>(length) - 1) / kWindowSize) ++seamMatches;

            ASSERT_EQ(Count(), static_cast<FileOffset>(matches.size())) << "round " << round << " pattern " << k;
            const FileOffset starts[] = {0, 1, size - 1, size, kWindowSize - 2, kWindowSize + 3,
                                         static_cast<FileOffset>(random() % size), static_cast<FileOffset>(random() % size)};
            for (FileOffset start : starts) {
                auto next = std::lower_bound(matches.begin(), matches.end(), start);
                ASSERT_EQ(RunFrom(start), next == matches.end() ? -1 : *next) << "round " << round << " from " << start;
                auto after = std::upper_bound(matches.begin(), matches.end(), start);
                ASSERT_EQ(RunBackFrom(start), after == matches.begin() ? -1 : *(after - 1))
                    << "round " << round << " back from " << start;
                searches += 2;
            }
        }
    }
    EXPECT_GT(seamMatches, 50) << "the files put too few matches across window seams";
    RecordProperty("searches", searches);
}

}  // namespace
