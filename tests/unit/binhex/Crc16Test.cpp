#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "binhex/Crc16.h"

namespace {

uint16_t CrcOf(const std::string& Text)
{
    return Crc16Bytes(0, reinterpret_cast<const uint8_t*>(Text.data()), Text.size());
}

// Values of CRC-16/XMODEM: the catalogue's check value for "123456789", the rest from
// Python's binascii.crc_hqx(data, 0).
TEST(Crc16, KnownVectors)
{
    std::string AllBytes;
    for (int I = 0; I < 256; ++I)
        AllBytes += static_cast<char>(I);
    const struct {
        std::string Input;
        uint16_t Crc;
    } Cases[] = {
        {"", 0x0000},
        {"A", 0x58E5},
        {"123456789", 0x31C3},
        {AllBytes, 0x7E55},
        {std::string(2, '\0'), 0x0000},
        {std::string(4, '\xFF'), 0x99CF},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(CrcOf(Case.Input), Case.Crc) << Case.Input.size() << " bytes";
}

// The property a stored CRC rests on: the bytes followed by their CRC, high byte first, give
// 0; and a CRC carried across pieces equals the CRC of the whole.
TEST(Crc16, StoredCrcClosesTheSectionAndPiecesChain)
{
    std::string Text = "BinHex sections are checked one by one";
    uint16_t Whole = CrcOf(Text);
    std::string Closed = Text + static_cast<char>(Whole >> 8) + static_cast<char>(Whole & 0xFF);
    EXPECT_EQ(CrcOf(Closed), 0);
    const uint8_t* Bytes = reinterpret_cast<const uint8_t*>(Text.data());
    for (size_t Cut = 0; Cut <= Text.size(); ++Cut) {
        uint16_t Crc = 0;
        for (size_t I = 0; I < Cut; ++I)
            Crc = Crc16Step(Crc, Bytes[I]);
        EXPECT_EQ(Crc16Bytes(Crc, Bytes + Cut, Text.size() - Cut), Whole) << Cut;
    }
}

}  // namespace
