// The data-line test, summed and unsummed, on the input as one line (after a first byte that
// picks whether the line is inside an announced encoding, where a one-byte count and blanks
// for 0 are allowed), then group decoding of an accepted line.
//
// The two tests must agree on acceptance and on the converted bytes; the summed one must fold
// exactly the line and a line feed, or nothing when it rejects. An accepted line decodes to
// bytes that encode back, group by group, to the values it held.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "decode/GroupDecoding.h"
#include "scan/DataLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    bool Inside = (Data[0] & 1) != 0;
    const uint8_t* Text = Data + 1;
    size_t Length = Size - 1;
    if (Length > 255)
        return 0;  // the reader never hands out a longer line
    std::unique_ptr<char[]> Summed(new char[Length == 0 ? 1 : Length]);
    std::unique_ptr<char[]> Unsummed(new char[Length == 0 ? 1 : Length]);
    std::memcpy(Summed.get(), Text, Length);
    std::memcpy(Unsummed.get(), Text, Length);

    uint16_t Start = static_cast<uint16_t>(Data[0] * 0x9E37u);
    uint16_t Sum = Start;
    bool A = CheckDataLine(TextSpan{Summed.get(), static_cast<uint32_t>(Length)}, Sum, Inside);
    bool B = CheckDataLineUnsummed(TextSpan{Unsummed.get(), static_cast<uint32_t>(Length)}, Inside);
    FUZZ_CHECK(A == B, "summed and unsummed tests disagree");
    if (!A) {
        FUZZ_CHECK(Sum == Start, "a rejected line changed the checksum");
        return 0;
    }
    FUZZ_CHECK(std::memcmp(Summed.get(), Unsummed.get(), Length) == 0, "the two tests converted differently");

    unsigned Expected = Start;
    for (size_t I = 0; I < Length; ++I)
        Expected = ReferenceFold(Expected, Text[I]);
    Expected = ReferenceFold(Expected, '\n');
    FUZZ_CHECK(Sum == Expected, "checksum of an accepted line");

    // Every character of an accepted line stands for a value; a blank does only after the count
    // character of a line inside an encoding.
    FUZZ_CHECK(Length >= 2, "an accepted line without values");
    FUZZ_CHECK(Text[0] >= 33 && Text[0] <= 96, "accepted a count character out of range");
    for (size_t I = 1; I < Length; ++I)
        FUZZ_CHECK((Text[I] >= 33 && Text[I] <= 96) || (Inside && Text[I] == ' '),
                   "accepted a byte that is no value character");
    const uint8_t* Values = reinterpret_cast<const uint8_t*>(Summed.get());
    unsigned Count = (Text[0] - 32u) & 63u;
    FUZZ_CHECK(Values[0] == Count, "count after conversion");
    FUZZ_CHECK(Count >= 1, "accepted a count of 0");
    FUZZ_CHECK(Count != 1 || Inside, "accepted a count of 1 where it is not allowed");
    for (size_t I = 1; I < Length; ++I)
        FUZZ_CHECK(Values[I] == ((Text[I] - 32u) & 63u), "value after conversion");

    uint8_t Bytes[MaxLineBytes];
    DecodeGroups(Values + 1, Length - 1, Bytes);
    size_t Groups = (Length - 1) / 4 < 15 ? (Length - 1) / 4 : 15;
    for (size_t G = 0; G < Groups; ++G) {
        const uint8_t* In = Bytes + 3 * G;
        uint8_t Back[4] = {static_cast<uint8_t>(In[0] >> 2),
                           static_cast<uint8_t>((In[0] & 3) << 4 | In[1] >> 4),
                           static_cast<uint8_t>((In[1] & 15) << 2 | In[2] >> 6),
                           static_cast<uint8_t>(In[2] & 63)};
        FUZZ_CHECK(std::memcmp(Back, Values + 1 + 4 * G, 4) == 0, "a group does not encode back");
    }
    return 0;
}
