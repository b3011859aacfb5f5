// The plain twin of the BinHex decoder: a character at a time, each byte through the
// run-length coding and the stage it belongs to, the CRC bit by bit.
#include "binhex/BinHexDecoder.h"

#include <cstring>

#include "binhex/Crc16.h"

namespace {

constexpr char Alphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
static_assert(sizeof(Alphabet) == 64 + 1, "the alphabet carries 6 bits a character");

constexpr uint8_t NotInAlphabet = 0xFF;
constexpr uint8_t RunMarker = 0x90;

struct DigitTable {
    uint8_t Values[256];
};

constexpr DigitTable MakeDigitTable()
{
    DigitTable Table{};
    for (uint8_t& Value : Table.Values)
        Value = NotInAlphabet;
    for (uint32_t I = 0; I < 64; ++I)
        Table.Values[static_cast<uint8_t>(Alphabet[I])] = static_cast<uint8_t>(I);
    return Table;
}

constexpr DigitTable Digits = MakeDigitTable();

// Blanks and stray line-end bytes carry nothing anywhere in the data.
bool IsIgnored(char C)
{
    return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\v';
}

uint32_t BigEndian32(const uint8_t* Bytes)
{
    return static_cast<uint32_t>(Bytes[0]) << 24 | static_cast<uint32_t>(Bytes[1]) << 16 |
           static_cast<uint32_t>(Bytes[2]) << 8 | Bytes[3];
}

void Fail(BinHexDecoder& Decoder, BinHexFault Fault)
{
    Decoder.Stage = BinHexStage::Failed;
    Decoder.Fault = Fault;
    Decoder.RunLeft = 0;
}

// A section of Length bytes begins: its bytes, or its CRC at once when it is empty.
void BeginSection(BinHexDecoder& Decoder, BinHexStage Fork, BinHexStage ForkCrc, uint32_t Length)
{
    Decoder.Stage = Length > 0 ? Fork : ForkCrc;
    Decoder.SectionLeft = Length;
    Decoder.Crc = 0;
    Decoder.StoredCrc = 0;
    Decoder.CrcBytesSeen = 0;
}

void FinishHeader(BinHexDecoder& Decoder)
{
    const uint8_t* Bytes = Decoder.HeaderBytes;
    uint32_t NameLength = Bytes[0];
    uint32_t Fields = 1 + NameLength;  // the version byte follows the name
    uint32_t CrcAt = Fields + 19;
    uint16_t Stored = static_cast<uint16_t>(Bytes[CrcAt] << 8 | Bytes[CrcAt + 1]);
    if (Crc16Bytes(0, Bytes, CrcAt) != Stored) {
        Fail(Decoder, BinHexFault::HeaderCrc);
        return;
    }
    Decoder.HeaderCrcOk = true;
    Decoder.NameLength = NameLength;
    std::memcpy(Decoder.Name, Bytes + 1, NameLength);
    Decoder.Name[NameLength] = '\0';
    Decoder.Version = Bytes[Fields];
    std::memcpy(Decoder.Type, Bytes + Fields + 1, 4);
    std::memcpy(Decoder.Creator, Bytes + Fields + 5, 4);
    Decoder.Flags = static_cast<uint16_t>(Bytes[Fields + 9] << 8 | Bytes[Fields + 10]);
    Decoder.DataLength = BigEndian32(Bytes + Fields + 11);
    Decoder.ResourceLength = BigEndian32(Bytes + Fields + 15);
    Decoder.HeaderReady = true;
    BeginSection(Decoder, BinHexStage::DataFork, BinHexStage::DataCrc, Decoder.DataLength);
}

// One byte of a stored CRC; at its second the section is judged and the next one begins.
void TakeCrcByte(BinHexDecoder& Decoder, uint8_t Byte)
{
    Decoder.StoredCrc = static_cast<uint16_t>(Decoder.StoredCrc << 8 | Byte);
    if (++Decoder.CrcBytesSeen < 2)
        return;
    bool Ok = Decoder.StoredCrc == Decoder.Crc;
    if (Decoder.Stage == BinHexStage::DataCrc) {
        Decoder.DataCrcOk = Ok;
        BeginSection(Decoder, BinHexStage::ResourceFork, BinHexStage::ResourceCrc,
                     Decoder.ResourceLength);
    } else {
        Decoder.ResourceCrcOk = Ok;
        Decoder.Stage = BinHexStage::Closing;
    }
}

// One decoded byte of any stage but the data fork, whose bytes go to Out in bulk.
void TakeByte(BinHexDecoder& Decoder, uint8_t Byte)
{
    switch (Decoder.Stage) {
    case BinHexStage::Header: {
        if (Decoder.HeaderCount == 0 && (Byte == 0 || Byte > 63)) {
            Fail(Decoder, BinHexFault::BadHeader);
            return;
        }
        Decoder.HeaderBytes[Decoder.HeaderCount++] = Byte;
        if (Decoder.HeaderCount == 1u + Decoder.HeaderBytes[0] + 21u)
            FinishHeader(Decoder);
        return;
    }
    case BinHexStage::ResourceFork:
        Decoder.Crc = Crc16Step(Decoder.Crc, Byte);
        if (--Decoder.SectionLeft == 0)
            Decoder.Stage = BinHexStage::ResourceCrc;
        return;
    case BinHexStage::DataCrc:
    case BinHexStage::ResourceCrc:
        TakeCrcByte(Decoder, Byte);
        return;
    default:  // Closing: the bits before the ':' carry nothing
        return;
    }
}

// Takes the held run as far as Out allows; false when Out filled with some of it still held.
bool DrainRun(BinHexDecoder& Decoder, uint8_t* Out, size_t Room, size_t& Written)
{
    while (Decoder.RunLeft > 0) {
        if (Decoder.Stage == BinHexStage::DataFork) {
            size_t Count = Decoder.RunLeft;
            if (Count > Decoder.SectionLeft)
                Count = Decoder.SectionLeft;
            if (Count > Room - Written)
                Count = Room - Written;
            if (Count == 0)
                return false;
            std::memset(Out + Written, Decoder.RunByte, Count);
            for (size_t I = 0; I < Count; ++I)
                Decoder.Crc = Crc16Step(Decoder.Crc, Decoder.RunByte);
            Written += Count;
            Decoder.DataWritten += static_cast<uint32_t>(Count);
            Decoder.RunLeft -= static_cast<uint32_t>(Count);
            Decoder.SectionLeft -= static_cast<uint32_t>(Count);
            if (Decoder.SectionLeft == 0)
                Decoder.Stage = BinHexStage::DataCrc;
        } else if (Decoder.Stage == BinHexStage::Closing || Decoder.Stage == BinHexStage::Failed) {
            Decoder.RunLeft = 0;
        } else {
            --Decoder.RunLeft;
            TakeByte(Decoder, Decoder.RunByte);
        }
    }
    return true;
}

// One byte of the 8-bit stream through the run-length coding: it becomes the held run.
void UnpackByte(BinHexDecoder& Decoder, uint8_t Byte)
{
    if (Decoder.MarkerPending) {
        Decoder.MarkerPending = false;
        if (Byte == 0) {
            Decoder.Previous = RunMarker;
            Decoder.RunByte = RunMarker;
            Decoder.RunLeft = 1;
        } else {
            Decoder.RunByte = Decoder.Previous;
            Decoder.RunLeft = Byte - 1u;
        }
    } else if (Byte == RunMarker) {
        Decoder.MarkerPending = true;
    } else {
        Decoder.Previous = Byte;
        Decoder.RunByte = Byte;
        Decoder.RunLeft = 1;
    }
}

// Before the data: a blank line is passed over, a ':' starts the data, anything else is no
// BinHex at all and stays for the caller.
void ReadPreamble(BinHexDecoder& Decoder, TextSpan& Line)
{
    uint32_t At = 0;
    while (At < Line.Length && IsIgnored(Line.Data[At]))
        ++At;
    if (At == Line.Length) {
        Line.Data += At;
        Line.Length = 0;
    } else if (Line.Data[At] == ':') {
        Line.Data += At + 1;
        Line.Length -= At + 1;
        Decoder.SawColonStart = true;
        Decoder.Stage = BinHexStage::Header;
    } else {
        Fail(Decoder, BinHexFault::NotBinHex);
    }
}

}  // namespace

size_t FeedBinHexPlain(BinHexDecoder& Decoder, TextSpan& Line, uint8_t* Out, size_t Room)
{
    if (Decoder.Stage == BinHexStage::Preamble)
        ReadPreamble(Decoder, Line);
    size_t Written = 0;
    while (BinHexNeedsMore(Decoder) && Decoder.Stage != BinHexStage::Preamble) {
        if (!DrainRun(Decoder, Out, Room, Written))
            break;
        if (Line.Length == 0)
            break;
        char C = Line.Data[0];
        if (C == ':') {
            ++Line.Data;
            --Line.Length;
            if (Decoder.Stage == BinHexStage::Closing)
                Decoder.Stage = BinHexStage::Done;
            else
                Fail(Decoder, BinHexFault::EndedEarly);
            break;
        }
        uint8_t Digit = Digits.Values[static_cast<uint8_t>(C)];
        if (Digit == NotInAlphabet && !IsIgnored(C)) {
            Fail(Decoder, BinHexFault::BadCharacter);
            break;
        }
        ++Line.Data;
        --Line.Length;
        if (Digit == NotInAlphabet)
            continue;
        Decoder.Bits = (Decoder.Bits << 6 | Digit) & 0x3FFFu;
        Decoder.BitCount += 6;
        if (Decoder.BitCount >= 8) {
            Decoder.BitCount -= 8;
            UnpackByte(Decoder, static_cast<uint8_t>(Decoder.Bits >> Decoder.BitCount));
            Decoder.Bits &= (1u << Decoder.BitCount) - 1u;
        }
    }
    return Written;
}
