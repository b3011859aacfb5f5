#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "state/HashSlots.h"

namespace {

constexpr uint32_t Slots = 64;  // the first size of a table; it holds 32 keys before it grows
constexpr uint64_t FirstWideKey = uint64_t{1} << 32;

uint32_t HomeOf(uint64_t Key)
{
    return static_cast<uint32_t>(MixKey(Key)) & (Slots - 1);
}

// The first Count keys from From on whose home slot is Home.
std::vector<uint64_t> KeysAt(uint32_t Home, size_t Count, uint64_t From)
{
    std::vector<uint64_t> Keys;
    for (uint64_t Key = From; Keys.size() < Count; ++Key)
        if (HomeOf(Key) == Home)
            Keys.push_back(Key);
    return Keys;
}

// Keys whose homes are the last two slots and the first two, so that one run of taken slots
// wraps from the end of the table to its start, in the order they are inserted: each home's
// keys interleaved with the others'.
std::vector<uint64_t> WrappingRun(uint64_t From)
{
    std::vector<std::vector<uint64_t>> ByHome = {KeysAt(62, 4, From), KeysAt(63, 3, From), KeysAt(0, 3, From),
                                                 KeysAt(1, 2, From)};
    std::vector<uint64_t> Keys;
    for (size_t Round = 0; Round < 4; ++Round)
        for (const std::vector<uint64_t>& Home : ByHome)
            if (Round < Home.size())
                Keys.push_back(Home[Round]);
    return Keys;
}

uint64_t KeyInSlot(const KeySet& Set, int64_t At)
{
    return Set.Wide != nullptr ? Set.Wide[At] : Set.Narrow[At];
}

// Every key of Present is found, in a slot that holds it, and no key of Absent is.
testing::AssertionResult SetHolds(const KeySet& Set, const std::set<uint64_t>& Present, const std::vector<uint64_t>& Absent)
{
    if (Set.Used != Present.size())
        return testing::AssertionFailure() << Set.Used << " keys counted, " << Present.size() << " held";
    for (uint64_t Key : Present) {
        int64_t At = FindKey(Set, Key);
        if (At < 0 || KeyInSlot(Set, At) != Key)
            return testing::AssertionFailure() << "key " << Key << " (home " << HomeOf(Key) << ") not found";
    }
    for (uint64_t Key : Absent)
        if (Present.count(Key) == 0 && FindKey(Set, Key) >= 0)
            return testing::AssertionFailure() << "absent key " << Key << " found";
    return testing::AssertionSuccess();
}

// The colliding keys from 1 on fit narrow slots, those from 2^32 on make the set wide.
class KeySetTest : public testing::TestWithParam<uint64_t> {
protected:
    MemoryPlatform System;
    KeySet Set;
    uint64_t From = GetParam();

    void TearDown() override
    {
        ReleaseKeySet(System, Set);
        EXPECT_EQ(System.Taken, 0);
    }

    void InsertAll(const std::vector<uint64_t>& Keys)
    {
        for (uint64_t Key : Keys)
            InsertKey(System, Set, Key);
    }

    testing::AssertionResult Holds(const std::set<uint64_t>& Present, const std::vector<uint64_t>& Absent)
    {
        return SetHolds(Set, Present, Absent);
    }
};

// The keys really collide: the run holds displaced keys, and some of them wrapped past the end.
TEST_P(KeySetTest, WrappingRunIsOneClusterAcrossTheEnd)
{
    std::vector<uint64_t> Keys = WrappingRun(From);
    InsertAll(Keys);
    ASSERT_EQ(Set.Capacity, Slots);
    EXPECT_EQ(Set.Wide != nullptr, From >= FirstWideKey);
    size_t Displaced = 0, Wrapped = 0;
    for (uint64_t Key : Keys) {
        int64_t At = FindKey(Set, Key);
        ASSERT_GE(At, 0);
        Displaced += static_cast<uint32_t>(At) != HomeOf(Key) ? 1 : 0;
        Wrapped += HomeOf(Key) >= 62 && At < 62 ? 1 : 0;
    }
    EXPECT_GE(Displaced, Keys.size() - 4);
    EXPECT_GE(Wrapped, 1u);
    EXPECT_TRUE(Holds(std::set<uint64_t>(Keys.begin(), Keys.end()), {}));
}

// Each key of the run erased alone: the others are still found, it is not, and it is found
// again once put back.
TEST_P(KeySetTest, EachKeyOfACollidingRunErasedAlone)
{
    std::vector<uint64_t> Keys = WrappingRun(From);
    for (uint64_t Gone : Keys) {
        SCOPED_TRACE(Gone);
        ReleaseKeySet(System, Set);
        InsertAll(Keys);
        std::set<uint64_t> Present(Keys.begin(), Keys.end());
        EraseKey(Set, Gone);
        Present.erase(Gone);
        ASSERT_TRUE(Holds(Present, {Gone}));
        InsertKey(System, Set, Gone);
        Present.insert(Gone);
        ASSERT_TRUE(Holds(Present, {}));
    }
}

// The whole run erased key by key, in several orders; after each erase every key left is found.
TEST_P(KeySetTest, CollidingRunErasedInAnyOrder)
{
    std::vector<uint64_t> Keys = WrappingRun(From);
    std::vector<std::vector<uint64_t>> Orders = {Keys, std::vector<uint64_t>(Keys.rbegin(), Keys.rend())};
    std::vector<uint64_t> Sorted = Keys;
    std::sort(Sorted.begin(), Sorted.end(), [](uint64_t A, uint64_t B) { return HomeOf(A) < HomeOf(B); });
    Orders.push_back(Sorted);
    uint32_t Seed = 7;
    for (int I = 0; I < 20; ++I) {
        std::vector<uint64_t> Shuffled = Keys;
        for (size_t J = Shuffled.size() - 1; J > 0; --J) {
            Seed = Seed * 1103515245u + 12345u;
            std::swap(Shuffled[J], Shuffled[(Seed >> 16) % (J + 1)]);
        }
        Orders.push_back(Shuffled);
    }
    for (size_t Order = 0; Order < Orders.size(); ++Order) {
        SCOPED_TRACE(Order);
        ReleaseKeySet(System, Set);
        InsertAll(Keys);
        std::set<uint64_t> Present(Keys.begin(), Keys.end());
        std::vector<uint64_t> Erased;
        for (uint64_t Key : Orders[Order]) {
            EraseKey(Set, Key);
            Present.erase(Key);
            Erased.push_back(Key);
            ASSERT_TRUE(Holds(Present, Erased)) << "after erasing " << Key;
        }
        // The emptied slots take keys again.
        InsertAll(Keys);
        ASSERT_TRUE(Holds(std::set<uint64_t>(Keys.begin(), Keys.end()), {}));
    }
}

// Inserts and erases mixed at random over keys crowded round the end of the table, checked
// against a set after every step; erasing a key that is not there changes nothing.
TEST_P(KeySetTest, RandomInsertsAndErasesAmongCollidingKeys)
{
    std::vector<uint64_t> Pool;
    for (uint32_t Home : {60u, 61u, 62u, 63u, 0u, 1u, 2u})
        for (uint64_t Key : KeysAt(Home, 6, From))
            Pool.push_back(Key);
    std::set<uint64_t> Model;
    uint32_t Seed = 12345;
    for (int Step = 0; Step < 20000; ++Step) {
        Seed = Seed * 1103515245u + 12345u;
        uint64_t Key = Pool[(Seed >> 8) % Pool.size()];
        bool Insert = ((Seed >> 4) & 1) != 0 && Model.size() < 30;
        if (Insert && Model.count(Key) == 0) {
            InsertKey(System, Set, Key);
            Model.insert(Key);
        } else if (!Insert) {
            EraseKey(Set, Key);
            Model.erase(Key);
        }
        ASSERT_EQ(Set.Capacity, Slots);
        ASSERT_TRUE(Holds(Model, Pool)) << "after step " << Step;
    }
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, KeySetTest, testing::Values(uint64_t{1}, FirstWideKey),
                         [](const testing::TestParamInfo<uint64_t>& Info) {
                             return Info.param < FirstWideKey ? std::string("Narrow") : std::string("Wide");
                         });

// A set grown past its first size with keys that fit narrow slots takes 4 bytes a slot, keys
// that differ from them only above bit 31 are not found in it, and the first key that does
// not fit widens it to 8 bytes a slot with every key kept, erasable as before.
TEST(KeySetWidth, NarrowUntilTheFirstKeyThatDoesNotFit)
{
    struct Case {
        uint64_t Key;
        bool Widens;
    };
    const Case Cases[] = {
        {0, false},
        {EmptyNarrowKey - 1, false},
        {EmptyNarrowKey, true},
        {FirstWideKey, true},
        {FirstWideKey | 7, true},
        {EmptyKey - 1, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Key);
        MemoryPlatform System;
        KeySet Set;
        std::set<uint64_t> Present;
        std::vector<uint64_t> Shadows;  // the narrow keys with high bits added
        for (uint64_t Key = 1; Key <= 100; ++Key) {
            InsertKey(System, Set, Key);
            Present.insert(Key);
            Shadows.push_back(Key | FirstWideKey);
            Shadows.push_back(Key | uint64_t{1} << 63);
        }
        ASSERT_EQ(Set.Capacity, 256u);
        ASSERT_EQ(System.Taken, int64_t{4} * Set.Capacity);
        ASSERT_TRUE(SetHolds(Set, Present, Shadows));

        InsertKey(System, Set, C.Key);
        Present.insert(C.Key);
        EXPECT_EQ(Set.Wide != nullptr, C.Widens);
        EXPECT_EQ(Set.Narrow != nullptr, !C.Widens);
        EXPECT_EQ(System.Taken, (C.Widens ? 8 : 4) * int64_t{Set.Capacity});
        ASSERT_TRUE(SetHolds(Set, Present, Shadows));

        for (uint64_t Key = 1; Key <= 100; Key += 3) {
            EraseKey(Set, Key);
            Present.erase(Key);
        }
        ASSERT_TRUE(SetHolds(Set, Present, {1, 4, 100, C.Key ^ 2}));
        EraseKey(Set, C.Key);
        Present.erase(C.Key);
        ASSERT_TRUE(SetHolds(Set, Present, {C.Key}));
        ReleaseKeySet(System, Set);
        EXPECT_EQ(System.Taken, 0);
    }
}

// Inserts and erases at random while the set grows from its first size to several thousand
// keys, narrow keys first and then wide ones mixed in, checked against a set.
TEST(KeySetWidth, RandomWorkThroughGrowthAndWidening)
{
    MemoryPlatform System;
    KeySet Set;
    std::set<uint64_t> Model;
    std::vector<uint64_t> Pool;
    bool WideSeen = false;  // the set has taken a key that does not fit narrow slots
    std::mt19937 Random(99);
    auto Next = [&Random] { return static_cast<uint32_t>(Random()); };
    for (int I = 0; I < 6000; ++I)
        Pool.push_back(I % 2 == 0 ? Next() : uint64_t{EmptyNarrowKey} + Next());
    for (int Step = 0; Step < 40000; ++Step) {
        // The wide half of the pool comes into play after the first 15,000 steps.
        size_t Range = Step < 15000 ? Pool.size() / 2 : Pool.size();
        uint64_t Key = Pool[(Next() % Range) * (Step < 15000 ? 2 : 1)];
        bool Insert = Next() % 3 != 0;
        if (Insert && Model.count(Key) == 0) {
            InsertKey(System, Set, Key);
            Model.insert(Key);
        } else if (!Insert) {
            EraseKey(Set, Key);
            Model.erase(Key);
        }
        ASSERT_EQ(FindKey(Set, Key) >= 0, Model.count(Key) == 1) << "step " << Step;
        WideSeen = WideSeen || (Insert && Key >= EmptyNarrowKey);
        ASSERT_EQ(Set.Wide != nullptr, WideSeen) << "step " << Step;
        if (Step % 1000 == 999) {
            ASSERT_TRUE(SetHolds(Set, Model, Pool)) << "after step " << Step;
        }
    }
    EXPECT_GE(Set.Capacity, 4096u);
    EXPECT_NE(Set.Wide, nullptr);
    ReleaseKeySet(System, Set);
    EXPECT_EQ(System.Taken, 0);
}

}  // namespace
