/*
 * Checks the pair sort against a slow model, hand-worked lists and the passes it reports, and
 * checks the key comparison and the counter texts on their own. Keys are views of a head and a
 * tail in strings that a Keyed or a RandomList owns, so the owner has to outlive the pair lists
 * copied from it. A sort test sets an atomic continue flag, hands it to the sort together with an
 * observer that may clear the same flag, and then compares the order of the pair numbers and the
 * events recorded. Numbers given in the first order of the pairs also show whether equal keys kept
 * their places.
 */
#include "listing/PairSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "JapaneseOrder.h"
#include "engine/ListingPool.h"
#include "platform/ShiftJis.h"

namespace qelm {
namespace {

// Records what a sort reports, and clears the continue flag after a chosen pass the way the
// stop button does during a pause.
class RecordingObserver : public SortObserver {
  public:
    // The flag has to be the one the sort is given, or clearing it stops nothing. Passes are
    // counted from 1 in the expected events, so the default of -1 matches none of them and the
    // sort runs to its end.
    explicit RecordingObserver(std::atomic<std::uint8_t>& flag, std::int32_t stopAfter = -1)
        : flag_(flag), stopAfter_(stopAfter) {}

    void CounterStarted() override { events.push_back("start"); }
    void PassEnded(PassMode mode, std::int32_t pass) override {
        // The pass that asks for the stop is recorded too: with a stop after pass 2 the events end
        // in "progress 2" or "counter 2".
        events.push_back((mode == PassMode::Counter ? "counter " : "progress ") +
                         std::to_string(pass));
        if (pass == stopAfter_) {
            flag_ = 0;
        }
    }

    std::vector<std::string> events;

  private:
    std::atomic<std::uint8_t>& flag_;
    std::int32_t stopAfter_;
};

// Keys live in `texts`, which the pairs point into.
struct Keyed {
    std::vector<std::string> texts;

    // Numbers count from 1, so "A 4" in an expected list is the fourth text. The texts must not be
    // added to while the pairs are in use, as a reallocation would leave their views dangling.
    PairList Pairs() const {
        PairList pairs;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            pairs.push_back({{texts[i], {}}, i + 1});
        }
        return pairs;
    }
};

// A key is compared as its head and tail run together, wherever the split lies: ("ab", "c") and
// ("a", "bc") are the same key.
std::string Joined(const SortKey& key) {
    return std::string(key.head) + std::string(key.tail);
}

std::string Listed(const PairList& pairs) {
    std::string text;
    for (const Pair& pair : pairs) {
        text += (text.empty() ? "" : ", ") + Joined(pair.key) + " " + std::to_string(pair.number);
    }
    return text;
}

// Only the sign of a comparison is checked, not its size: for 5 this gives 1 - 0 = 1, for -5 it
// gives 0 - 1 = -1, for 0 it gives 0.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(CompareKeys, JoinedTextsInTheOrderOfTheirShiftJisForms) {
    // The sign is that of a against b. ("ab", "d") against ("a", "bc") is "abd" against "abc", so
    // 1; ｶ is the single byte B6 in Shift-JIS and 亜 is 88 9F, so ｶ comes later. Keys with a NUL
    // byte need a view with an explicit length, since a plain literal would end at the NUL.
    const struct {
        SortKey a;
        SortKey b;
        int sign;
    } cases[] = {
        {{"c:", ""}, {"c:\\A", ""}, -1},
        {{"c:\\AB", ""}, {"c:\\A\\B", ""}, -1},
        {{"c:\\A\\B", ""}, {"c:\\A_B", ""}, -1},
        {{"", ""}, {"a", ""}, -1},
        {{"", ""}, {"", ""}, 0},
        {{"ab", "c"}, {"a", "bc"}, 0},
        {{"abc", ""}, {"", "abc"}, 0},
        {{"ab", "d"}, {"a", "bc"}, 1},
        {{"a", "b"}, {"ab", "c"}, -1},
        {{".CPP", "c:"}, {".C", "c:"}, -1},
        {{"", "c:"}, {".C", "c:"}, 1},
        {{std::string_view("a\0", 2), ""}, {"a", ""}, 1},
        {{"a", std::string_view("\0", 1)}, {std::string_view("a\0b", 3), ""}, -1},
        // Shift-JIS: 書 8F 91 before 報 95 F1, although UTF-8 has E6 9B B8 after E5 A0 B1.
        {{"書類", ""}, {"報告", ""}, -1},
        {{"書", "類"}, {"報告", ""}, -1},
        {{".ｶ", "c:"}, {".亜", "c:"}, 1},
        {{"ＡＢＣ", ""}, {"亜", ""}, -1},
        // Characters that code page 932 cannot hold are "?" (0x3F), before letters.
        {{"\xc3\x89", ""}, {"Z", ""}, -1},
        {{"\x80", ""}, {"\x7f", ""}, -1},
        // Equal forms: the own bytes decide.
        {{"caf?", ""}, {"caf\xc3\xa9", ""}, -1},
        {{"\xc2\xa5", ""}, {"\\", ""}, 1},
        {{"x\xff", ""}, {"x\xf0\x9f\x98\x80", ""}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(CompareKeys(c.a, c.b)), c.sign) << Joined(c.a) << " / " << Joined(c.b);
        // Swapped keys must give the opposite sign, and 0 must stay 0; a comparison that disagreed
        // with itself could not order a list.
        EXPECT_EQ(Sign(CompareKeys(c.b, c.a)), -c.sign) << Joined(c.b) << " / " << Joined(c.a);
    }
}

TEST(CompareKeys, SameBytesAreEqualAndDifferentTailsStillDecide) {
    // The heads compared below view this one string, so equal keys here share their address as
    // well as their bytes.
    const std::string folder = "c:\\DOS";
    EXPECT_EQ(CompareKeys({folder, ""}, {folder, ""}), 0);
    EXPECT_LT(CompareKeys({folder, "A"}, {folder, "B"}), 0);
    // This is "c:\D", a beginning of the other key in the same storage; the shorter key comes
    // first.
    const std::string_view shorter = std::string_view(folder).substr(0, 4);
    EXPECT_LT(CompareKeys({shorter, ""}, {folder, ""}), 0);
}

// The rotation selection sort as the program describes it, on joined keys in the order of their
// Shift-JIS forms and then their own bytes: for each front in turn the first pair with the
// smallest remaining key is carried to the front.
std::vector<std::size_t> RotationSorted(const PairList& pairs, std::size_t passes) {
    struct Entry {
        std::pair<std::string, std::string> key;  // the Shift-JIS form and the text
        std::size_t number;
    };
    std::vector<Entry> list;
    for (const Pair& pair : pairs) {
        const std::string joined = Joined(pair.key);
        // The pair compares its first member and then its second, which gives the order wanted:
        // the Shift-JIS form first, the text's own bytes when the forms are equal.
        list.push_back({{Utf8ToShiftJis(joined), joined}, pair.number});
    }
    for (std::size_t front = 0; front < list.size() && front < passes && list.size() > 1; ++front) {
        for (std::size_t j = front + 1; j < list.size(); ++j) {
            // The strict comparison leaves an equal key where it is. The entry at `front` is the
            // smallest up to j, so whatever a smaller one is carried past has a greater key, and
            // equal keys never change their order.
            if (list[front].key > list[j].key) {
                // Entry j goes to the front and those before it move back by one. This can happen
                // several times in a pass, so the rest is reordered too: E D C B A is already A B
                // C D E after one pass. Only the settled front may therefore be compared with a
                // sort that was stopped.
                std::rotate(list.begin() + static_cast<std::ptrdiff_t>(front),
                            list.begin() + static_cast<std::ptrdiff_t>(j),
                            list.begin() + static_cast<std::ptrdiff_t>(j) + 1);
            }
        }
    }
    std::vector<std::size_t> numbers;
    for (const Entry& entry : list) {
        numbers.push_back(entry.number);
    }
    return numbers;
}

std::vector<std::size_t> Numbers(const PairList& pairs) {
    std::vector<std::size_t> numbers;
    for (const Pair& pair : pairs) {
        numbers.push_back(pair.number);
    }
    return numbers;
}

// Random lists with many equal keys and many that agree in their first bytes (NUL bytes,
// Japanese characters, characters code page 932 cannot hold and invalid UTF-8 among them),
// split at random points between characters into head and tail.
struct RandomList {
    std::vector<std::string> heads;
    std::vector<std::string> tails;
    PairList pairs;

    RandomList(std::mt19937& random, std::size_t size) {
        // The stems are single-byte characters, one a beginning of another, so keys often differ
        // only late or not at all. The NUL stem and the NUL letter are built by count because a
        // literal would give an empty string.
        const std::string stems[] = {"", "c:", "c:\\FOLDE", "c:\\FOLDER1\\", std::string(9, '\0')};
        const std::string letters[] = {
            std::string(1, '\0'), "A", "\\", "c", "\x93", "?", "日", "ｶ", "é", "¥"};
        std::uniform_int_distribution<std::size_t> stem(0, std::size(stems) - 1);
        std::uniform_int_distribution<int> length(0, 3);
        std::uniform_int_distribution<std::size_t> letter(0, std::size(letters) - 1);
        for (std::size_t i = 0; i < size; ++i) {
            std::string key = stems[stem(random)];
            // Holds the offsets at which a key may be split. Within the stem that is each offset
            // from 0 to its length; after it only the end of each added letter. For "c:" with 日
            // and A these are 0, 1, 2, 5 and 6, so the three bytes of 日 stay together.
            std::vector<std::size_t> splits(key.size() + 1);
            std::iota(splits.begin(), splits.end(), 0);
            for (int n = length(random); n > 0; --n) {
                key += letters[letter(random)];
                splits.push_back(key.size());
            }
            // Offset 0 gives an empty head and the last offset an empty tail, so both of these are
            // among the keys.
            const std::size_t split =
                splits[std::uniform_int_distribution<std::size_t>(0, splits.size() - 1)(random)];
            heads.push_back(key.substr(0, split));
            tails.push_back(key.substr(split));
        }
        // The pairs are made only once both vectors are full: a push_back that reallocates moves
        // the strings, and views taken earlier would dangle. Numbers are the positions from 0.
        for (std::size_t i = 0; i < size; ++i) {
            pairs.push_back({{heads[i], tails[i]}, i});
        }
    }
};

TEST(SortFileSort, GivesTheRotationSortsOrderWithOnePassPerPair) {
    // A fixed seed makes a failing list come back on the next run.
    std::mt19937 random(20240601);
    for (std::size_t size : {2, 3, 7, 50, 300}) {
        for (int round = 0; round < 20; ++round) {
            RandomList list(random, size);
            PairList pairs = list.pairs;
            std::atomic<std::uint8_t> flag = 1;
            RecordingObserver observer(flag);
            EXPECT_TRUE(SortFileSort(pairs, PassMode::Progress, flag, observer));
            EXPECT_EQ(Numbers(pairs), RotationSorted(list.pairs, size)) << size;
            // Progress mode has no start event, so there is exactly one event for each pair, the
            // last pair included.
            ASSERT_EQ(observer.events.size(), size);
            EXPECT_EQ(observer.events.back(), "progress " + std::to_string(size));

            // The sort without flag and observer has to reach the same order, equal keys included.
            PairList silent = list.pairs;
            SortPairs(silent);
            EXPECT_EQ(Numbers(silent), Numbers(pairs));
        }
    }
}

// Lists long enough to be cut into pieces and merged: random keys, and long runs of equal
// keys that cross the pieces' bounds and come back later, as a folder's files do in name order.
TEST(SortFileSort, OnAPoolGivesTheListOfOneThreadAndStopsAlike) {
    std::mt19937 random(4096);
    ListingPool pools[] = {ListingPool(1), ListingPool(3),
                           ListingPool(ListingPool::DefaultThreads())};
    RandomList shuffled(random, 60000);
    // Supplies the keys of `repeated`, whose pairs point into its strings, so it has to live as
    // long as they do.
    RandomList runs(random, 150);
    PairList repeated;
    for (std::size_t i = 0; i < 90000; ++i) {
        // The items take keys 0, 1, 2, 0, 1, 2 and so on, and each 700 items the three move up by
        // one: item 700 takes 700 / 700 + 700 % 3 = 2. A key thus comes back in later blocks, and
        // the number i shows whether a merge kept equal keys in order.
        repeated.push_back({runs.pairs[(i / 700 + i % 3) % runs.pairs.size()].key, i});
    }
    for (const PairList& list : {shuffled.pairs, repeated}) {
        PairList alone = list;
        SortPairs(alone);
        for (ListingPool& pool : pools) {
            PairList pairs = list;
            std::atomic<std::uint8_t> flag = 1;
            RecordingObserver observer(flag);
            EXPECT_TRUE(SortFileSort(pairs, PassMode::Counter, flag, observer, &pool));
            EXPECT_TRUE(Numbers(pairs) == Numbers(alone)) << pool.threads() << " threads";
            // The one event more than there are pairs is the counter's start.
            EXPECT_EQ(observer.events.size(), list.size() + 1);

            // Less than the length of either list, so the stop leaves pairs unplaced, and the
            // whole lists are compared, the unplaced rest included.
            const std::int32_t k = 12345;
            PairList stoppedAlone = list;
            PairList stopped = list;
            std::atomic<std::uint8_t> flagAlone = 1;
            RecordingObserver observerAlone(flagAlone, k);
            EXPECT_FALSE(SortFileSort(stoppedAlone, PassMode::Progress, flagAlone, observerAlone));
            flag = 1;
            RecordingObserver stopping(flag, k);
            EXPECT_FALSE(SortFileSort(stopped, PassMode::Progress, flag, stopping, &pool));
            EXPECT_TRUE(Numbers(stopped) == Numbers(stoppedAlone)) << pool.threads() << " threads";
            EXPECT_EQ(stopping.events.size(), static_cast<std::size_t>(k));
        }
    }
}

TEST(SortFileSort, AStopAfterKPassesLeavesTheKSmallestInFrontAndTheRestAsTheyWere) {
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        RandomList list(random, 40);
        // At most 39 of 40, so at least one pair is left unplaced.
        const std::int32_t k = std::uniform_int_distribution<std::int32_t>(1, 39)(random);
        PairList pairs = list.pairs;
        std::atomic<std::uint8_t> flag = 1;
        RecordingObserver observer(flag, k);
        EXPECT_FALSE(SortFileSort(pairs, PassMode::Counter, flag, observer));
        EXPECT_EQ(observer.events.size(), static_cast<std::size_t>(k) + 1);

        // Only the first k numbers of the model are used, as its rotations also reorder the rest.
        const std::vector<std::size_t> front = RotationSorted(list.pairs, k);
        const std::vector<std::size_t> numbers = Numbers(pairs);
        ASSERT_EQ(numbers.size(), list.pairs.size());
        EXPECT_TRUE(std::equal(numbers.begin(), numbers.begin() + k, front.begin()));
        // Numbers are first positions, so a rest that kept its order has rising numbers.
        EXPECT_TRUE(std::is_sorted(numbers.begin() + k, numbers.end()))
            << "the unplaced pairs keep their earlier order";
    }
}

TEST(SortFileSort, WorkedExamplePassByPass) {
    const Keyed keyed{{"B", "A", "C", "A"}};
    // From B 1, A 2, C 3, A 4 the first pass brings A 2 forward, the earlier of the equal keys,
    // and the second brings A 4. The last two passes find their pair in place but are still made
    // and reported.
    const struct {
        std::int32_t stopAfter;
        const char* list;
    } cases[] = {
        {1, "A 2, B 1, C 3, A 4"},
        {2, "A 2, A 4, B 1, C 3"},
        {3, "A 2, A 4, B 1, C 3"},
        {4, "A 2, A 4, B 1, C 3"},
    };
    for (const auto& c : cases) {
        PairList pairs = keyed.Pairs();
        std::atomic<std::uint8_t> flag = 1;
        RecordingObserver observer(flag, c.stopAfter);
        const bool completed = SortFileSort(pairs, PassMode::Progress, flag, observer);
        // Even a stop after pass 4, when the list is fully sorted, gives false: the result tells
        // that the flag was cleared, not that pairs are out of order.
        EXPECT_FALSE(completed) << "stopped after pass " << c.stopAfter;
        EXPECT_EQ(Listed(pairs), c.list) << "after pass " << c.stopAfter;
        EXPECT_EQ(observer.events.size(), static_cast<std::size_t>(c.stopAfter));
    }
}

TEST(SortFileSort, ReportsEachPassAndTheCounterStartAsSortFilePassesDoes) {
    // The counter's start is reported even for an empty list or a cleared flag. Fewer than two
    // pairs make no pass, two or more make one for each pair, and the result is false wherever the
    // flag is 0.
    const struct {
        std::vector<std::string> keys;
        PassMode mode;
        std::uint8_t flag;
        std::vector<std::string> events;
        bool result;
    } cases[] = {
        {{}, PassMode::Progress, 1, {}, true},
        {{}, PassMode::Counter, 1, {"start"}, true},
        {{"A"}, PassMode::Counter, 1, {"start"}, true},
        {{"A"}, PassMode::Progress, 0, {}, false},
        {{}, PassMode::Counter, 0, {"start"}, false},
        {{"B", "A"}, PassMode::Counter, 0, {"start"}, false},
        {{"C", "B", "A"},
         PassMode::Counter,
         1,
         {"start", "counter 1", "counter 2", "counter 3"},
         true},
        {{"A", "B", "C"}, PassMode::Progress, 1, {"progress 1", "progress 2", "progress 3"}, true},
    };
    for (const auto& c : cases) {
        const Keyed keyed{c.keys};
        PairList pairs = keyed.Pairs();
        std::atomic<std::uint8_t> flag = c.flag;
        RecordingObserver observer(flag);
        EXPECT_EQ(SortFileSort(pairs, c.mode, flag, observer), c.result) << c.keys.size();
        EXPECT_EQ(observer.events, c.events) << c.keys.size();
        // The passes of a list whose order is found apart are the same.
        std::atomic<std::uint8_t> passesFlag = c.flag;
        RecordingObserver passes(passesFlag);
        // Takes only the number of pairs, so a caller that orders its list in another way can
        // still report the same passes.
        EXPECT_EQ(SortFilePasses(c.keys.size(), c.mode, passesFlag, passes), c.result)
            << c.keys.size();
        EXPECT_EQ(passes.events, c.events) << c.keys.size();
    }
}

TEST(SortFileSort, SortsDescendingKeysAndKeepsEqualOnesInOrder) {
    const Keyed keyed{{"C", "B", "A", "B"}};
    PairList pairs = keyed.Pairs();
    std::atomic<std::uint8_t> flag = 1;
    RecordingObserver observer(flag);
    EXPECT_TRUE(SortFileSort(pairs, PassMode::Counter, flag, observer));
    EXPECT_EQ(Listed(pairs), "A 3, B 2, B 4, C 1");
}

TEST(SortFileSort, AStopTakesEffectAfterThePassInProgress) {
    const Keyed keyed{{"E", "D", "C", "B", "A"}};
    PairList pairs = keyed.Pairs();
    std::atomic<std::uint8_t> flag = 1;
    RecordingObserver observer(flag, 2);
    EXPECT_FALSE(SortFileSort(pairs, PassMode::Counter, flag, observer));
    // Pass 2 is completed and reported before the stop counts, so two keys are in place and E, D,
    // C follow in their first order, unsorted.
    EXPECT_EQ(observer.events, (std::vector<std::string>{"start", "counter 1", "counter 2"}));
    EXPECT_EQ(Listed(pairs), "A 5, B 4, E 1, D 2, C 3");
}

// Pairs that stand for runs of items pass once per item, stop as a sort of the items would,
// and are ordered only by a sort that was not stopped.
TEST(SortFileSortOfRuns, PassesOncePerItemAndOrdersTheRunsUnlessStopped) {
    // Passes follow `items`, not the pairs: four pairs for 9 items make nine passes, and one pair
    // makes three for 3 items but none for 1. A stop after pass 2 of 5 leaves B 1, A 2 untouched,
    // where SortFileSort would have placed the smallest keys already.
    const struct {
        std::vector<std::string> keys;
        std::size_t items;
        std::uint8_t flag;
        std::int32_t stopAfter;
        std::vector<std::string> events;
        bool result;
        std::string order;
    } cases[] = {
        {{"B", "A"},
         4,
         1,
         -1,
         {"start", "counter 1", "counter 2", "counter 3", "counter 4"},
         true,
         "A 2, B 1"},
        {{"A"}, 3, 1, -1, {"start", "counter 1", "counter 2", "counter 3"}, true, "A 1"},
        {{"A"}, 1, 1, -1, {"start"}, true, "A 1"},
        {{"B", "A"}, 5, 1, 2, {"start", "counter 1", "counter 2"}, false, "B 1, A 2"},
        {{"B", "A"}, 2, 0, -1, {"start"}, false, "B 1, A 2"},
        {{"C", "B", "C", "A"},
         9,
         1,
         -1,
         {"start", "counter 1", "counter 2", "counter 3", "counter 4", "counter 5", "counter 6",
          "counter 7", "counter 8", "counter 9"},
         true,
         "A 4, B 2, C 1, C 3"},
    };
    for (const auto& c : cases) {
        const Keyed keyed{c.keys};
        PairList pairs = keyed.Pairs();
        std::atomic<std::uint8_t> flag = c.flag;
        RecordingObserver observer(flag, c.stopAfter);
        EXPECT_EQ(SortFileSortOfRuns(pairs, c.items, PassMode::Counter, flag, observer), c.result)
            << c.items;
        EXPECT_EQ(observer.events, c.events) << c.items;
        EXPECT_EQ(Listed(pairs), c.order) << c.items;
    }
}

TEST(SortPairs, PutsNamesOfEveryKindInTheProgramsOrder) {
    const auto& names = testing::NamesInOrder;
    // The names are listed in the order wanted, so each one's index is its number and the sorted
    // numbers must be 0, 1, 2 and so on. Two names with equal keys would break this, as the
    // shuffle would decide their order.
    std::vector<std::size_t> expected(names.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::mt19937 random(932);
    for (int round = 0; round < 10; ++round) {
        std::vector<std::size_t> shuffled = expected;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        // The same names are sorted once as heads and once as tails after an empty head, which
        // must make no difference.
        PairList asHeads;
        PairList asTails;
        for (std::size_t i : shuffled) {
            asHeads.push_back({{names[i].text, {}}, i});
            asTails.push_back({{{}, names[i].text}, i});
        }
        SortPairs(asHeads);
        SortPairs(asTails);
        EXPECT_EQ(Numbers(asHeads), expected);
        EXPECT_EQ(Numbers(asTails), expected);
    }
}

TEST(CounterTexts, CountAfterFivePointsAndTwoSpacesStartAsWideAsSevenDigits) {
    EXPECT_EQ(CounterText(1), "終了行.....  1");
    EXPECT_EQ(CounterText(4321), "終了行.....  4321");
    // Sizes are taken in Shift-JIS, where 終了行 has 6 bytes: with 5 points, 2 spaces and 7 digits
    // that is 20.
    EXPECT_EQ(Utf8ToShiftJis(CounterStartText()).size(), 20u);
    EXPECT_EQ(Utf8ToShiftJis(CounterStartText()).size(),
              Utf8ToShiftJis(CounterText(1234567)).size());
    // The search starts behind the label and its points, at an offset counted in UTF-8 bytes (9 +
    // 5 = 14), and finds nothing but spaces from there on.
    EXPECT_EQ(CounterStartText().find_first_not_of(' ', std::string("終了行.....").size()),
              std::string::npos);
}

}  // namespace
}  // namespace qelm
