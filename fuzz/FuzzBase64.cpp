// The base64 kernels against the plain twin, and the streaming decoder fed in random line cuts
// against the same bytes fed as one line. The first byte picks whether the rest is taken as it
// is or mapped mostly onto the alphabet (long runs of groups, with padding, blanks and high
// bytes among them), the second how the lines are cut.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base64/Base64Decode.h"
#include "base64/Base64Stream.h"

namespace {

const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::vector<char> MakeText(const uint8_t* Data, size_t Size, bool Mapped)
{
    std::vector<char> Text(Size);
    for (size_t K = 0; K < Size; ++K) {
        uint8_t B = Data[K];
        if (!Mapped || B >= 0xF0)
            Text[K] = static_cast<char>(B);
        else if (B >= 0xE8)
            Text[K] = B & 1 ? ' ' : '\t';
        else if (B >= 0xE0)
            Text[K] = '=';
        else
            Text[K] = Alphabet[B & 63];
    }
    return Text;
}

struct StreamOutcome {
    std::vector<uint8_t> Bytes;
    bool SawPadding;
    bool SawInvalid;
};

// Feeds Text in lines of the given lengths (the rest as one last line), each into an output of
// exactly the room the contract asks for.
StreamOutcome Stream(const std::vector<char>& Text, const std::vector<size_t>& Cuts, Base64Kernel Kernel)
{
    Base64Stream State;
    StartBase64(State);
    StreamOutcome Outcome;
    size_t At = 0;
    for (size_t Line = 0; At < Text.size() || Line == 0; ++Line) {
        size_t Length = Line < Cuts.size() ? Cuts[Line] : Text.size() - At;
        Length = Length < Text.size() - At ? Length : Text.size() - At;
        std::vector<uint8_t> Out((Length + 3) / 4 * 3 + 3);
        size_t Written = FeedBase64(State, Text.data() + At, Length, Out.data(), Kernel);
        FUZZ_CHECK(Written <= Out.size(), "a line wrote past its room");
        Outcome.Bytes.insert(Outcome.Bytes.end(), Out.begin(), Out.begin() + static_cast<long>(Written));
        At += Length;
    }
    std::vector<uint8_t> Last(2);
    size_t Written = FinishBase64(State, Last.data());
    FUZZ_CHECK(Written <= 2, "the end wrote past its room");
    Outcome.Bytes.insert(Outcome.Bytes.end(), Last.begin(), Last.begin() + static_cast<long>(Written));
    Outcome.SawPadding = State.SawPadding;
    Outcome.SawInvalid = State.SawInvalid;
    return Outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 2)
        return 0;
    const bool Mapped = Data[0] & 1;
    const std::vector<char> Text = MakeText(Data + 2, Size - 2, Mapped);

    // Every kernel on the text from each of the first four offsets, into exact buffers.
    for (size_t Offset = 0; Offset < 4 && Offset <= Text.size(); ++Offset) {
        const std::vector<char> In(Text.begin() + static_cast<long>(Offset), Text.end());
        const size_t Room = In.size() / 4 * 3;
        std::vector<uint8_t> Expected(Room);
        size_t Plain = DecodeBase64Plain(In.data(), In.size(), Expected.data());
        FUZZ_CHECK(Plain % 4 == 0 && Plain <= In.size(), "the plain twin decoded no whole groups");
        const Base64Kernel Kernels[] = {DecodeBase64Portable, Ssse3Base64Kernel(), Avx2Base64Kernel(),
                                        BestBase64Kernel()};
        for (Base64Kernel Kernel : Kernels) {
            if (Kernel == nullptr)
                continue;
            std::vector<uint8_t> Out(Room);
            size_t Done = Kernel(In.data(), In.size(), Out.data());
            FUZZ_CHECK(Done == Plain, std::string(In.begin(), In.end()));
            FUZZ_CHECK(std::equal(Out.begin(), Out.begin() + static_cast<long>(Done / 4 * 3), Expected.begin()),
                       std::string(In.begin(), In.end()));
        }
    }

    // The stream: one line with the plain twin, then random cuts with the plain and the best
    // kernel; line ends change nothing.
    std::vector<size_t> Cuts;
    uint32_t Random = 0x9E3779B9u ^ Data[1] ^ static_cast<uint32_t>(Size) << 8;
    const uint32_t Longest = 1 + Data[1] % 100;
    for (size_t Total = 0; Total < Text.size();) {
        Random ^= Random << 13;
        Random ^= Random >> 17;
        Random ^= Random << 5;
        Cuts.push_back(Random % (Longest + 1));
        Total += Cuts.back();
    }
    const StreamOutcome Whole = Stream(Text, {}, DecodeBase64Plain);
    for (Base64Kernel Kernel : {DecodeBase64Plain, BestBase64Kernel()}) {
        const StreamOutcome Cut = Stream(Text, Cuts, Kernel);
        FUZZ_CHECK(Cut.Bytes == Whole.Bytes, std::string(Text.begin(), Text.end()));
        FUZZ_CHECK(Cut.SawPadding == Whole.SawPadding, std::string(Text.begin(), Text.end()));
        FUZZ_CHECK(Cut.SawInvalid == Whole.SawInvalid, std::string(Text.begin(), Text.end()));
    }
    return 0;
}
