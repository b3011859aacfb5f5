// GrowableArray: an array in one heap block of the run, grown through the platform's counted
// heap so that the balance check at the end of the run sees every table.
//
// The capacity starts at 16 entries (or First) and doubles, so that a table of n entries costs
// O(n) copying in all; growing in fixed steps would make a file of 65,536 sections quadratic.
// Tables kept once per file start at one entry: most files have few, and a run may hold a
// hundred thousand open ones.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/Platform.h"

template <typename T>
struct GrowableArray {
    static_assert(std::is_trivially_copyable_v<T>, "entries are moved with memcpy");
    T* Items = nullptr;
    uint32_t Count = 0;
    uint32_t Capacity = 0;
};

// Adds one zeroed entry at the end and returns its index. Moves the entries when it grows.
template <typename T>
uint32_t GrowByOne(Platform& System, GrowableArray<T>& Array, uint32_t First = 16)
{
    if (Array.Count == Array.Capacity) {
        uint32_t NewCapacity = Array.Capacity == 0 ? First : Array.Capacity * 2;
        T* NewItems = static_cast<T*>(System.TakeBlock(sizeof(T) * NewCapacity));
        if (Array.Count > 0)
            std::memcpy(static_cast<void*>(NewItems), Array.Items, sizeof(T) * Array.Count);
        if (Array.Items != nullptr)
            System.ReleaseBlock(Array.Items, sizeof(T) * Array.Capacity);
        Array.Items = NewItems;
        Array.Capacity = NewCapacity;
    }
    std::memset(static_cast<void*>(&Array.Items[Array.Count]), 0, sizeof(T));
    return Array.Count++;
}

// Adds Count entries copied from Items at the end, growing as often as needed.
template <typename T>
void AppendItems(Platform& System, GrowableArray<T>& Array, const T* Items, uint32_t Count)
{
    for (uint32_t I = 0; I < Count; ++I) {
        uint32_t At = GrowByOne(System, Array);  // may move Items
        Array.Items[At] = Items[I];
    }
}

template <typename T>
void ReleaseArray(Platform& System, GrowableArray<T>& Array)
{
    if (Array.Items != nullptr)
        System.ReleaseBlock(Array.Items, sizeof(T) * Array.Capacity);
    Array = GrowableArray<T>{};
}
