#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AlignedBlock.h"
#include "xx/XxLine.h"

namespace {

const char Alphabet[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

uint32_t NextRandom(uint32_t& X)
{
    X ^= X << 13;
    X ^= X >> 17;
    X ^= X << 5;
    return X;
}

// xxencode from its definition: the count's character, then each group of three bytes (the
// last one padded with zeros) as four characters of 6 bits, high bits first.
std::string EncodeXx(const std::vector<uint8_t>& Bytes)
{
    std::string Line(1, Alphabet[Bytes.size()]);
    for (size_t At = 0; At < Bytes.size(); At += 3) {
        uint32_t Group = 0;
        for (size_t I = 0; I < 3; ++I)
            Group = Group << 8 | (At + I < Bytes.size() ? Bytes[At + I] : 0);
        for (int Shift = 18; Shift >= 0; Shift -= 6)
            Line += Alphabet[(Group >> Shift) & 63];
    }
    return Line;
}

struct Reading {
    bool Data;
    size_t Count;  // bytes when a data line, the count asked for otherwise (plain: 0 then)
    std::vector<uint8_t> Bytes;
};

// The line at offset Shift of an exact heap block and the output at offset OutShift of one
// that ends at its 63 bytes of room, so that AddressSanitizer sees any step outside either.
Reading ReadFast(const std::string& Line, size_t Shift, size_t OutShift)
{
    AlignedBlock In(Shift + Line.size());
    std::memcpy(In.Chars() + Shift, Line.data(), Line.size());
    AlignedBlock Out(OutShift + 63);
    Reading R{};
    R.Data = DecodeXxLineFast(In.Chars() + Shift, Line.size(), Out.Data() + OutShift, R.Count);
    if (R.Data)
        R.Bytes.assign(Out.Data() + OutShift, Out.Data() + OutShift + R.Count);
    return R;
}

Reading ReadPlain(const std::string& Line)
{
    Reading R{};
    R.Data = IsXxDataLinePlain(Line.data(), Line.size());
    if (R.Data) {
        uint8_t Out[63];
        R.Count = DecodeXxLinePlain(Line.data(), Line.size(), Out);
        R.Bytes.assign(Out, Out + R.Count);
    }
    return R;
}

// Fast and plain agree on a line: the same verdict, the same bytes; a line turned down leaves
// the count its first character asks for.
void ExpectSame(const std::string& Line, size_t Shift, size_t OutShift)
{
    Reading Fast = ReadFast(Line, Shift, OutShift);
    Reading Plain = ReadPlain(Line);
    ASSERT_EQ(Fast.Data, Plain.Data) << Line;
    if (Fast.Data) {
        ASSERT_EQ(Fast.Count, Plain.Count) << Line;
        ASSERT_EQ(Fast.Bytes, Plain.Bytes) << Line;
    } else {
        uint8_t Asked = Line.empty() ? 0 : XxValuePlain(Line[0]);
        ASSERT_EQ(Fast.Count, Asked == 64 ? 0u : Asked) << Line;
    }
}

// Every count character before every length of alphabet text from 0 to 300 characters, at
// every alignment of line and output in turn; then each such line with one foreign character
// (a byte outside the alphabet) at each position.
TEST(XxLine, FastEqualsPlainOnEveryCountAndLength)
{
    uint32_t X = 0x2545F491u;
    std::string Foreign;
    for (int C = 0; C < 256; ++C)
        if (std::strchr(Alphabet, C) == nullptr || C == 0)
            Foreign += static_cast<char>(C);
    for (size_t Length = 0; Length <= 300; ++Length) {
        for (int Count = 0; Count < 64; ++Count) {
            std::string Line(Length, '+');
            if (Length > 0)
                Line[0] = Alphabet[Count];
            for (size_t I = 1; I < Length; ++I)
                Line[I] = Alphabet[NextRandom(X) % 64];
            size_t Shift = (Length + Count) % 64;
            ExpectSame(Line, Shift, (Length * 7 + Count) % 64);
            if (Length > 70)
                continue;
            for (size_t At = 0; At < Length; ++At) {
                std::string Damaged = Line;
                Damaged[At] = Foreign[NextRandom(X) % Foreign.size()];
                ExpectSame(Damaged, (Shift + At) % 64, At % 64);
            }
        }
    }
}

// Lines from the encoder at every alignment: both readers give back the bytes, and a line
// padded with one more character (as some encoders write) reads the same.
TEST(XxLine, EncodedLinesDecodeAtEveryAlignment)
{
    uint32_t X = 0x9E3779B9u;
    for (size_t Count = 1; Count <= 63; ++Count) {
        std::vector<uint8_t> Bytes(Count);
        for (uint8_t& Byte : Bytes)
            Byte = static_cast<uint8_t>(NextRandom(X));
        std::string Line = EncodeXx(Bytes);
        for (size_t Shift = 0; Shift < 64; ++Shift) {
            Reading Fast = ReadFast(Line, Shift, 63 - Shift);
            ASSERT_TRUE(Fast.Data) << Count;
            ASSERT_EQ(Fast.Bytes, Bytes) << Count << " at " << Shift;
        }
        EXPECT_EQ(ReadPlain(Line).Bytes, Bytes) << Count;
        EXPECT_EQ(ReadFast(Line + "+", 0, 0).Bytes, Bytes) << Count;
        EXPECT_EQ(ReadPlain(Line + "+").Bytes, Bytes) << Count;
    }
}

}  // namespace
