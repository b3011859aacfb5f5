#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "yenc/Crc32.h"

namespace {

// CRC-32 bit by bit from its definition: reflected polynomial 0xEDB88320, register started at
// all ones, the result inverted.
uint32_t BitwiseCrc(const uint8_t* Bytes, size_t Count)
{
    uint32_t Register = 0xFFFFFFFFu;
    for (size_t K = 0; K < Count; ++K) {
        Register ^= Bytes[K];
        for (int Bit = 0; Bit < 8; ++Bit)
            Register = (Register & 1) != 0 ? (Register >> 1) ^ 0xEDB88320u : Register >> 1;
    }
    return ~Register;
}

std::vector<uint8_t> RandomBytes(size_t Count, uint32_t Seed)
{
    std::vector<uint8_t> Bytes(Count);
    for (uint8_t& Byte : Bytes) {
        Seed = Seed * 1103515245u + 12345u;
        Byte = static_cast<uint8_t>(Seed >> 16);
    }
    return Bytes;
}

TEST(Crc32, KnownValues)
{
    const uint8_t Check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Crc32Update(0, Check, sizeof Check), 0xCBF43926u);
    EXPECT_EQ(Crc32Update(0, nullptr, 0), 0u);
    // No bytes leave any CRC as it is.
    EXPECT_EQ(Crc32Update(0xCBF43926u, nullptr, 0), 0xCBF43926u);
    EXPECT_EQ(Crc32Update(0xCBF43926u, Check, 0), 0xCBF43926u);
}

TEST(Crc32, RandomBuffersInPieces)
{
    // Every length up to 300 at every offset up to 16 (the vector CRC's own edges), then long
    // buffers taken in uneven pieces.
    std::vector<uint8_t> Bytes = RandomBytes(300 + 16, 5);
    for (size_t Offset = 0; Offset < 16; ++Offset)
        for (size_t Length = 0; Length <= 300; ++Length)
            ASSERT_EQ(Crc32Update(0, Bytes.data() + Offset, Length), BitwiseCrc(Bytes.data() + Offset, Length))
                << Length << " bytes at offset " << Offset;
    for (size_t Length : {4096u, 100000u, 1u << 20}) {
        std::vector<uint8_t> Long = RandomBytes(Length, static_cast<uint32_t>(Length));
        uint32_t Crc = 0;
        for (size_t At = 0, Piece = 1; At < Length; At += Piece, Piece = Piece * 3 + 1) {
            Piece = std::min(Piece, Length - At);
            Crc = Crc32Update(Crc, Long.data() + At, Piece);
        }
        EXPECT_EQ(Crc, BitwiseCrc(Long.data(), Length)) << Length;
    }
}

TEST(Crc32, CombineIsTheCrcOfTheConcatenation)
{
    const size_t Lengths[] = {0, 1, 1000, 1u << 20};
    for (size_t LengthA : Lengths) {
        for (size_t LengthB : Lengths) {
            std::vector<uint8_t> Both = RandomBytes(LengthA + LengthB, static_cast<uint32_t>(LengthA * 3 + LengthB));
            uint32_t CrcA = BitwiseCrc(Both.data(), LengthA);
            uint32_t CrcB = BitwiseCrc(Both.data() + LengthA, LengthB);
            EXPECT_EQ(Crc32Combine(CrcA, CrcB, LengthB), BitwiseCrc(Both.data(), Both.size()))
                << LengthA << " then " << LengthB;
        }
    }
}

TEST(Crc32, CombineTakesLengthsPastFourGigabytes)
{
    // A followed by 2^32 + 3 zero bytes, too many to hash here, so the zeros are taken as
    // pieces of 2^20 (hashed for real) and 3: Combine of A's CRC and all the zeros' at once
    // must equal A's CRC extended by one piece at a time. A length cut to 32 bits would make
    // the first a combination with 3 bytes.
    std::vector<uint8_t> A = RandomBytes(100, 1);
    std::vector<uint8_t> Zeros(1u << 20, 0);
    const uint64_t Long = (uint64_t{1} << 32) + 3;
    uint32_t CrcPiece = BitwiseCrc(Zeros.data(), Zeros.size());
    uint32_t CrcTail = BitwiseCrc(Zeros.data(), 3);
    uint32_t PieceByPiece = BitwiseCrc(A.data(), A.size());
    uint32_t CrcZeros = 0;
    for (uint64_t Done = 0; Done + Zeros.size() <= Long; Done += Zeros.size()) {
        PieceByPiece = Crc32Combine(PieceByPiece, CrcPiece, Zeros.size());
        CrcZeros = Crc32Combine(CrcZeros, CrcPiece, Zeros.size());
    }
    PieceByPiece = Crc32Combine(PieceByPiece, CrcTail, 3);
    CrcZeros = Crc32Combine(CrcZeros, CrcTail, 3);
    EXPECT_EQ(Crc32Combine(BitwiseCrc(A.data(), A.size()), CrcZeros, Long), PieceByPiece);
}

}  // namespace
