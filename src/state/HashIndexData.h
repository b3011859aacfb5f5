// The records of the run's hash indexes: open addressing with linear probing over a
// power-of-two number of slots (the probing itself is in HashSlots.h).
#pragma once

#include <cstdint>

constexpr int32_t NoEntry = -1;

// Finds an entry of a table by its name.
struct NameIndex {
    int32_t* Slots = nullptr;  // entry index, or NoEntry
    uint32_t Capacity = 0;
    uint32_t Used = 0;
};

// A set of 64-bit keys whose slots stay 4 bytes wide while every key it has taken is below
// EmptyNarrowKey: the keys of a run are mostly small (temporary numbers, the sections of the
// first files), and the slots are most of the memory a file of many sections takes. The first
// wider key widens every slot to 8 bytes for the rest of the set's life. At most one of the
// two slot arrays is set.
struct KeySet {
    uint32_t* Narrow = nullptr;  // the keys, or EmptyNarrowKey, while the set is narrow
    uint64_t* Wide = nullptr;    // the keys, or EmptyKey, once it has widened
    uint32_t Capacity = 0;
    uint32_t Used = 0;
};

constexpr uint64_t EmptyKey = ~uint64_t{0};  // never a key of a set
constexpr uint32_t EmptyNarrowKey = ~uint32_t{0};
