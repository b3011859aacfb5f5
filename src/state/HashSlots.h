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

// ---- KeySet: narrow or wide slots, with backward-shift deletion. A key has the same home in
// both widths (MixKey of its 64-bit value).

inline bool FitsNarrow(uint64_t Key)
{
    return Key < EmptyNarrowKey;
}

template <typename Slot>
int64_t FindKeySlot(const Slot* Slots, uint32_t Capacity, Slot Empty, Slot Key)
{
    uint32_t Mask = Capacity - 1;
    for (uint32_t At = static_cast<uint32_t>(MixKey(Key)) & Mask;; At = (At + 1) & Mask) {
        if (Slots[At] == Key)
            return At;
        if (Slots[At] == Empty)
            return -1;
    }
}

// The slot holding Key, or -1.
inline int64_t FindKey(const KeySet& Set, uint64_t Key)
{
    if (Set.Wide != nullptr)
        return FindKeySlot(Set.Wide, Set.Capacity, EmptyKey, Key);
    // Narrow slots hold only keys that fit them.
    if (Set.Narrow == nullptr || !FitsNarrow(Key))
        return -1;
    return FindKeySlot(Set.Narrow, Set.Capacity, EmptyNarrowKey, static_cast<uint32_t>(Key));
}

// Places the keys of Old (OldCapacity slots, Empty where free) again from their homes.
template <typename From, typename To>
void PlaceKeysAgain(To* Slots, uint32_t Capacity, To Empty, const From* Old, uint32_t OldCapacity, From OldEmpty)
{
    for (uint32_t I = 0; I < OldCapacity; ++I)
        if (Old[I] != OldEmpty)
            PlaceEntry(Slots, Capacity, Empty, MixKey(Old[I]), static_cast<To>(Old[I]));
}

// New slots of the given width for Capacity keys, holding the set's keys; the old slots are
// released (the caller sets the new slots and capacity).
template <typename Slot>
Slot* RefillKeySlots(Platform& System, KeySet& Set, uint32_t Capacity, Slot Empty)
{
    Slot* Slots = static_cast<Slot*>(System.TakeBlock(sizeof(Slot) * Capacity));
    for (uint32_t I = 0; I < Capacity; ++I)
        Slots[I] = Empty;
    if (Set.Narrow != nullptr) {
        PlaceKeysAgain(Slots, Capacity, Empty, Set.Narrow, Set.Capacity, EmptyNarrowKey);
        System.ReleaseBlock(Set.Narrow, sizeof(uint32_t) * Set.Capacity);
    }
    if (Set.Wide != nullptr) {
        PlaceKeysAgain(Slots, Capacity, Empty, Set.Wide, Set.Capacity, EmptyKey);
        System.ReleaseBlock(Set.Wide, sizeof(uint64_t) * Set.Capacity);
    }
    return Slots;
}

// Makes room for Key: twice the slots when one more key would make the set over half full,
// wide slots when Key does not fit narrow ones.
inline void MakeRoomForKey(Platform& System, KeySet& Set, uint64_t Key)
{
    bool Grow = (Set.Used + 1) * 2 > Set.Capacity;
    bool Widen = Set.Wide == nullptr && !FitsNarrow(Key);
    if (!Grow && !Widen)
        return;
    uint32_t Capacity = !Grow ? Set.Capacity : Set.Capacity == 0 ? 64 : Set.Capacity * 2;
    if (Set.Wide != nullptr || Widen) {
        Set.Wide = RefillKeySlots(System, Set, Capacity, EmptyKey);
        Set.Narrow = nullptr;
    } else {
        Set.Narrow = RefillKeySlots(System, Set, Capacity, EmptyNarrowKey);
    }
    Set.Capacity = Capacity;
}

// Adds Key, which the set does not hold yet; Key is not EmptyKey.
inline void InsertKey(Platform& System, KeySet& Set, uint64_t Key)
{
    MakeRoomForKey(System, Set, Key);
    if (Set.Wide != nullptr)
        PlaceEntry(Set.Wide, Set.Capacity, EmptyKey, MixKey(Key), Key);
    else
        PlaceEntry(Set.Narrow, Set.Capacity, EmptyNarrowKey, MixKey(Key), static_cast<uint32_t>(Key));
    ++Set.Used;
}

// Empties slot Hole and moves back the entries after it that it kept from their homes, so that
// no search stops early at the slot it leaves.
template <typename Slot>
void EraseKeySlot(Slot* Slots, uint32_t Capacity, Slot Empty, uint32_t Hole)
{
    uint32_t Mask = Capacity - 1;
    for (uint32_t At = (Hole + 1) & Mask; Slots[At] != Empty; At = (At + 1) & Mask) {
        uint32_t Home = static_cast<uint32_t>(MixKey(Slots[At])) & Mask;
        // The entry may fill the hole when its home lies cyclically outside (Hole, At].
        if (((At - Home) & Mask) >= ((At - Hole) & Mask)) {
            Slots[Hole] = Slots[At];
            Hole = At;
        }
    }
    Slots[Hole] = Empty;
}

// Removes Key when the set holds it.
inline void EraseKey(KeySet& Set, uint64_t Key)
{
    int64_t Found = FindKey(Set, Key);
    if (Found < 0)
        return;
    if (Set.Wide != nullptr)
        EraseKeySlot(Set.Wide, Set.Capacity, EmptyKey, static_cast<uint32_t>(Found));
    else
        EraseKeySlot(Set.Narrow, Set.Capacity, EmptyNarrowKey, static_cast<uint32_t>(Found));
    --Set.Used;
}

inline void ReleaseKeySet(Platform& System, KeySet& Set)
{
    if (Set.Narrow != nullptr)
        System.ReleaseBlock(Set.Narrow, sizeof(uint32_t) * Set.Capacity);
    if (Set.Wide != nullptr)
        System.ReleaseBlock(Set.Wide, sizeof(uint64_t) * Set.Capacity);
    Set = KeySet{};
}
