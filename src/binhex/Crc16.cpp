/*
 * Computes the CRC without tables; a Count of 0 returns Crc unchanged.
 */
#include "binhex/Crc16.h"

uint16_t Crc16Step(uint16_t Crc, uint8_t Byte)
{
    uint32_t Value = Crc ^ (static_cast<uint32_t>(Byte) << 8);
    for (int Bit = 0; Bit < 8; ++Bit)
        Value = (Value & 0x8000u) ? (Value << 1) ^ 0x1021u : Value << 1;
    // Bits shifted above bit 15 stay in Value until this cast.
    return static_cast<uint16_t>(Value);
}

uint16_t Crc16Bytes(uint16_t Crc, const uint8_t* Bytes, size_t Count)
{
    for (size_t I = 0; I < Count; ++I)
        Crc = Crc16Step(Crc, Bytes[I]);
    return Crc;
}
