// The CRC of BinHex 4.0: CRC-16/XMODEM (polynomial 0x1021, initial value 0, no reflection, no
// final xor). A section's stored CRC equals the CRC of its bytes, so the CRC of the bytes
// followed by the stored value (high byte first) is 0.
#pragma once

#include <cstddef>
#include <cstdint>

// The plain twin. Crc advanced by one byte, bit by bit as the polynomial division reads.
uint16_t Crc16Step(uint16_t Crc, uint8_t Byte);
// Crc advanced by Count bytes in order, bit by bit.
uint16_t Crc16Bytes(uint16_t Crc, const uint8_t* Bytes, size_t Count);

// The same as Crc16Bytes through tables built at compile time, eight bytes a step, for the fast
// decoder.
uint16_t Crc16Table(uint16_t Crc, const uint8_t* Bytes, size_t Count);
