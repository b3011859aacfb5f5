// A heap block of exactly the bytes asked for, starting on a 64-byte boundary: a kernel test
// puts its input at each offset from that boundary and ends it at the block's last byte, so
// that AddressSanitizer reports any read or write past the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

class AlignedBlock {
public:
    static constexpr size_t Alignment = 64;

    explicit AlignedBlock(size_t Size)
        : Bytes(static_cast<uint8_t*>(::operator new(Size, std::align_val_t{Alignment}))), Count(Size)
    {
    }
    ~AlignedBlock() { ::operator delete(Bytes, std::align_val_t{Alignment}); }
    AlignedBlock(const AlignedBlock&) = delete;
    AlignedBlock& operator=(const AlignedBlock&) = delete;

    uint8_t* Data() { return Bytes; }
    char* Chars() { return reinterpret_cast<char*>(Bytes); }
    size_t Size() const { return Count; }

private:
    uint8_t* Bytes;
    size_t Count;
};
