#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "MemoryPlatform.h"
#include "state/HashSlots.h"

namespace {

constexpr uint32_t Slots = 64;  // the first size of a table; it holds 32 keys before it grows

uint32_t HomeOf(uint64_t Key)
{
    return static_cast<uint32_t>(MixKey(Key)) & (Slots - 1);
}

// The first Count keys from 1 on whose home slot is Home.
std::vector<uint64_t> KeysAt(uint32_t Home, size_t Count)
{
    std::vector<uint64_t> Keys;
    for (uint64_t Key = 1; Keys.size() < Count; ++Key)
        if (HomeOf(Key) == Home)
            Keys.push_back(Key);
    return Keys;
}

// Keys whose homes are the last two slots and the first two, so that one run of taken slots
// wraps from the end of the table to its start, in the order they are inserted: each home's
// keys interleaved with the others'.
std::vector<uint64_t> WrappingRun()
{
    std::vector<std::vector<uint64_t>> ByHome = {KeysAt(62, 4), KeysAt(63, 3), KeysAt(0, 3), KeysAt(1, 2)};
    std::vector<uint64_t> Keys;
    for (size_t Round = 0; Round < 4; ++Round)
        for (const std::vector<uint64_t>& Home : ByHome)
            if (Round < Home.size())
                Keys.push_back(Home[Round]);
    return Keys;
}

class KeySetTest : public testing::Test {
protected:
    MemoryPlatform System;
    KeySet Set;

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

    // Every key of Present is found, in a slot no further from its home than the run of
    // taken slots allows, and no key of Absent is.
    testing::AssertionResult Holds(const std::set<uint64_t>& Present, const std::vector<uint64_t>& Absent)
    {
        if (Set.Used != Present.size())
            return testing::AssertionFailure() << Set.Used << " keys counted, " << Present.size() << " held";
        for (uint64_t Key : Present) {
            int64_t At = FindKey(Set, Key);
            if (At < 0 || Set.Slots[At] != Key)
                return testing::AssertionFailure() << "key " << Key << " (home " << HomeOf(Key) << ") not found";
        }
        for (uint64_t Key : Absent)
            if (Present.count(Key) == 0 && FindKey(Set, Key) >= 0)
                return testing::AssertionFailure() << "erased key " << Key << " still found";
        return testing::AssertionSuccess();
    }
};

// The keys really collide: the run holds displaced keys, and some of them wrapped past the end.
TEST_F(KeySetTest, WrappingRunIsOneClusterAcrossTheEnd)
{
    std::vector<uint64_t> Keys = WrappingRun();
    InsertAll(Keys);
    ASSERT_EQ(Set.Capacity, Slots);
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
TEST_F(KeySetTest, EachKeyOfACollidingRunErasedAlone)
{
    std::vector<uint64_t> Keys = WrappingRun();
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
TEST_F(KeySetTest, CollidingRunErasedInAnyOrder)
{
    std::vector<uint64_t> Keys = WrappingRun();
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
TEST_F(KeySetTest, RandomInsertsAndErasesAmongCollidingKeys)
{
    std::vector<uint64_t> Pool;
    for (uint32_t Home : {60u, 61u, 62u, 63u, 0u, 1u, 2u})
        for (uint64_t Key : KeysAt(Home, 6))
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

}  // namespace
