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

struct KeySet {
    uint64_t* Slots = nullptr;  // the keys, or EmptyKey
    uint32_t Capacity = 0;
    uint32_t Used = 0;
};

constexpr uint64_t EmptyKey = ~uint64_t{0};
