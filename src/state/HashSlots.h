// Open addressing with linear probing over a power-of-two number of slots, shared by the hash
// tables of the run: the multi-part file and section tables, and the names written by
// single-part outputs. Tables stay at most half full.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Platform.h"
#include "state/HashIndexData.h"

inline uint64_t MixKey(uint64_t Key)
{
    Key ^= Key >> 33;
    Key *= 0xff51afd7ed558ccdULL;
    Key ^= Key >> 33;
    return Key;
}

inline uint64_t HashName(std::string_view Name)
{
    uint64_t Hash = 1469598103934665603ULL;
    for (char C : Name)
        Hash = (Hash ^ static_cast<uint8_t>(C)) * 1099511628211ULL;
    return Hash;
}

// ---- Open addressing with linear probing, shared by both hash tables

// Puts Entry in the first free slot from its home on; the table has room.
template <typename Slot>
void PlaceEntry(Slot* Slots, uint32_t Capacity, Slot Empty, uint64_t Home, Slot Entry)
{
    uint32_t Mask = Capacity - 1;
    uint32_t At = static_cast<uint32_t>(Home) & Mask;
    while (Slots[At] != Empty)
        At = (At + 1) & Mask;
    Slots[At] = Entry;
}

// Makes room for one more entry, keeping the table at most half full: twice the slots, and
// every entry placed again from the home HomeOf gives it.
template <typename Table, typename Slot, typename HomeOfEntry>
void MakeRoom(Platform& System, Table& T, Slot Empty, HomeOfEntry HomeOf)
{
    if ((T.Used + 1) * 2 <= T.Capacity)
        return;
    Slot* Old = T.Slots;
    uint32_t OldCapacity = T.Capacity;
    T.Capacity = OldCapacity == 0 ? 64 : OldCapacity * 2;
    T.Slots = static_cast<Slot*>(System.TakeBlock(sizeof(Slot) * T.Capacity));
    for (uint32_t I = 0; I < T.Capacity; ++I)
        T.Slots[I] = Empty;
    for (uint32_t I = 0; I < OldCapacity; ++I)
        if (Old[I] != Empty)
            PlaceEntry(T.Slots, T.Capacity, Empty, HomeOf(Old[I]), Old[I]);
    if (Old != nullptr)
        System.ReleaseBlock(Old, sizeof(Slot) * OldCapacity);
}

// ---- KeySet, with backward-shift deletion

// The slot holding Key, or -1.
inline int64_t FindKey(const KeySet& Set, uint64_t Key)
{
    if (Set.Capacity == 0)
        return -1;
    uint32_t Mask = Set.Capacity - 1;
    for (uint32_t At = static_cast<uint32_t>(MixKey(Key)) & Mask;; At = (At + 1) & Mask) {
        if (Set.Slots[At] == Key)
            return At;
        if (Set.Slots[At] == EmptyKey)
            return -1;
    }
}

// Adds Key, which the set does not hold yet.
inline void InsertKey(Platform& System, KeySet& Set, uint64_t Key)
{
    MakeRoom(System, Set, EmptyKey, MixKey);
    PlaceEntry(Set.Slots, Set.Capacity, EmptyKey, MixKey(Key), Key);
    ++Set.Used;
}

// Removes Key and moves back the entries after it that it kept from their homes, so that no
// search stops early at the slot it leaves.
inline void EraseKey(KeySet& Set, uint64_t Key)
{
    int64_t Found = FindKey(Set, Key);
    if (Found < 0)
        return;
    uint32_t Mask = Set.Capacity - 1;
    uint32_t Hole = static_cast<uint32_t>(Found);
    for (uint32_t At = (Hole + 1) & Mask; Set.Slots[At] != EmptyKey; At = (At + 1) & Mask) {
        uint32_t Home = static_cast<uint32_t>(MixKey(Set.Slots[At])) & Mask;
        // The entry may fill the hole when its home lies cyclically outside (Hole, At].
        if (((At - Home) & Mask) >= ((At - Hole) & Mask)) {
            Set.Slots[Hole] = Set.Slots[At];
            Hole = At;
        }
    }
    Set.Slots[Hole] = EmptyKey;
    --Set.Used;
}

inline void ReleaseKeySet(Platform& System, KeySet& Set)
{
    if (Set.Slots != nullptr)
        System.ReleaseBlock(Set.Slots, sizeof(uint64_t) * Set.Capacity);
    Set = KeySet{};
}
