// NameArena: the names of the file table, back to back in one heap block of the run that
// doubles as it fills, each after a byte of its length, so that an entry holds only where its
// name lies (a NameRef of 4 bytes) and an input of many open files costs little more than their
// names' bytes.
//
// The block moves when it grows: keep a NameRef, never a view, across a StoreName.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/Platform.h"

// A name in the arena: its length byte at At, its bytes after it (a name holds at most 255, as a
// NameText). At 0 is the empty name, so a zeroed entry has empty names.
struct NameRef {
    uint32_t At;
};

struct NameArena {
    char* Bytes = nullptr;
    uint32_t Used = 0;
    uint32_t Capacity = 0;
};

// The bytes of Name; the view lasts until the next StoreName.
inline std::string_view NameView(const NameArena& Names, NameRef Name)
{
    if (Name.At == 0)
        return std::string_view();
    return std::string_view(Names.Bytes + Name.At + 1, static_cast<uint8_t>(Names.Bytes[Name.At]));
}

// Copies Value (cut to 255 bytes) to the end of the arena.
inline NameRef StoreName(Platform& System, NameArena& Names, std::string_view Value)
{
    uint32_t Length = static_cast<uint32_t>(Value.size() < 255 ? Value.size() : 255);
    if (Length == 0)
        return NameRef{0};
    // Byte 0 is never a name's: At 0 stands for the empty one.
    if (Names.Used == 0)
        Names.Used = 1;
    if (uint64_t{Names.Used} + Length + 1 > Names.Capacity) {
        uint64_t NewCapacity = Names.Capacity == 0 ? 4096 : uint64_t{Names.Capacity} * 2;
        // Offsets are 32 bits wide: a table of names past that is memory run out.
        if (NewCapacity > UINT32_MAX)
            System.TakeBlock(SIZE_MAX);
        char* NewBytes = static_cast<char*>(System.TakeBlock(static_cast<size_t>(NewCapacity)));
        if (Names.Bytes != nullptr) {
            std::memcpy(NewBytes, Names.Bytes, Names.Used);
            System.ReleaseBlock(Names.Bytes, Names.Capacity);
        }
        Names.Bytes = NewBytes;
        Names.Capacity = static_cast<uint32_t>(NewCapacity);
    }
    NameRef Name{Names.Used};
    Names.Bytes[Names.Used] = static_cast<char>(static_cast<uint8_t>(Length));
    std::memcpy(Names.Bytes + Names.Used + 1, Value.data(), Length);
    Names.Used += Length + 1;
    return Name;
}

inline void ReleaseNames(Platform& System, NameArena& Names)
{
    if (Names.Bytes != nullptr)
        System.ReleaseBlock(Names.Bytes, Names.Capacity);
    Names = NameArena{};
}
