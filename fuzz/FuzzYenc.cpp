// Every yEnc line kernel against the plain twin, line by line, the escape carried from each
// line into the next. The first byte sets the escape the text starts with (bit 0) and a longest
// line (the rest: 0 cuts only at line feeds); the second byte moves the lines and the output
// off their alignment. The text after them is cut at every line feed, and at the longest line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "yenc/YencDecode.h"

namespace {

struct Decoding {
    YencKernel Decode;
    bool Escape;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 2)
        return 0;
    bool Escape = (Data[0] & 1) != 0;
    size_t Longest = (Data[0] >> 1) == 0 ? Size : static_cast<size_t>(Data[0] >> 1) * 3;
    size_t InOffset = Data[1] & 63;
    size_t OutOffset = (Data[1] >> 2) & 63;
    const char* Text = reinterpret_cast<const char*>(Data + 2);
    size_t Length = Size - 2;

    std::vector<Decoding> Kernels = {{DecodeYencScalar, Escape}, {BestYencKernel(), Escape}};
    for (YencKernel Simd : {Ssse3YencKernel(), Avx2YencKernel(), Avx512YencKernel()})
        if (Simd != nullptr)
            Kernels.push_back({Simd, Escape});

    for (size_t At = 0; At <= Length;) {
        const void* Feed = std::memchr(Text + At, '\n', Length - At);
        size_t End = Feed != nullptr ? static_cast<size_t>(static_cast<const char*>(Feed) - Text) : Length;
        if (End - At > Longest)
            End = At + Longest;
        size_t LineLength = End - At;
        // The line at the end of a block of its own, so that a read past it is reported.
        std::vector<char> In(InOffset + LineLength, '=');
        if (LineLength > 0)
            std::memcpy(In.data() + InOffset, Text + At, LineLength);
        const char* Line = In.data() + InOffset;

        std::vector<uint8_t> Expected(LineLength + 32);
        size_t ExpectedCount = DecodeYencPlain(Line, LineLength, Expected.data(), Escape);
        std::vector<uint8_t> Out(OutOffset + LineLength + 32);
        for (Decoding& Kernel : Kernels) {
            size_t Count = Kernel.Decode(Line, LineLength, Out.data() + OutOffset, Kernel.Escape);
            std::string Shown(Line, LineLength);
            FUZZ_CHECK(Count == ExpectedCount, Shown);
            FUZZ_CHECK(std::memcmp(Out.data() + OutOffset, Expected.data(), Count) == 0, Shown);
            FUZZ_CHECK(Kernel.Escape == Escape, Shown);
        }
        // Past the line feed, or straight on after a line cut at the longest.
        At = Feed != nullptr && End == static_cast<size_t>(static_cast<const char*>(Feed) - Text) ? End + 1 : End;
        if (End == Length)
            break;
    }
    return 0;
}
