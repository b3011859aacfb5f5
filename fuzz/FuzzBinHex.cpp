// The streaming BinHex decoder on arbitrary lines and through arbitrary output rooms. The first
// byte picks the mode and seeds the rooms (1 to 16 bytes, changing from call to call).
//
// Even first byte: the rest is text, cut into lines at LF, fed as the scanner would after the
// BinHex line. Through small rooms it must give what one large room gives (bytes, stage, fault,
// CRC results); no output before the header is read, never more than the data fork's length,
// and exactly that length when Done. The fast decoder must give what its plain twin gives,
// through the same rooms: bytes, what each call wrote and left of the line, stage, fault, CRC
// results, header.
//
// Odd first byte: the rest is a file (name, data fork, resource fork cut from it), encoded by
// the test encoder written from the format's definition and wrapped at a width from the second
// byte; both decoders must decode it Done, every CRC good, to the data fork byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "BinHexEncoder.h"
#include "FuzzSupport.h"
#include "binhex/BinHexDecoder.h"

namespace {

struct Result {
    BinHexDecoder Decoder;
    std::vector<uint8_t> Out;
    std::vector<uint64_t> Calls;  // per call: bytes written, characters of the line left
};

// Rooms from a xorshift seeded by Seed; Seed 0 means one large room throughout.
Result Decode(BinHexFeed Feed, const std::string& Text, uint32_t Seed)
{
    Result R;
    StartBinHex(R.Decoder);
    uint8_t Buffer[1 << 16];
    uint32_t X = Seed;
    size_t At = 0;
    while (At <= Text.size() && BinHexNeedsMore(R.Decoder)) {
        size_t End = Text.find('\n', At);
        if (End == std::string::npos)
            End = Text.size();
        std::string Line = Text.substr(At, End - At);
        At = End + 1;
        TextSpan Span{Line.data(), static_cast<uint32_t>(Line.size())};
        size_t Room, Written;
        do {
            Room = sizeof(Buffer);
            if (Seed != 0) {
                X ^= X << 13;
                X ^= X >> 17;
                X ^= X << 5;
                Room = 1 + X % 16;
            }
            uint32_t Before = Span.Length;
            Written = Feed(R.Decoder, Span, Buffer, Room);
            R.Calls.push_back(static_cast<uint64_t>(Written) << 32 | Span.Length);
            FUZZ_CHECK(Written <= Room, "wrote past the room");
            FUZZ_CHECK(Span.Length <= Before, "the line grew");
            FUZZ_CHECK(Written == 0 || R.Decoder.HeaderReady, "data before the header");
            R.Out.insert(R.Out.end(), Buffer, Buffer + Written);
            FUZZ_CHECK(R.Out.size() <= R.Decoder.DataLength, "more than the data fork's length");
            FUZZ_CHECK(R.Out.size() == R.Decoder.DataWritten, "the count of bytes out is off");
        } while (Written == Room);
        FUZZ_CHECK(Span.Length == 0 || !BinHexNeedsMore(R.Decoder), "a line left unread");
    }
    FinishBinHex(R.Decoder);
    FUZZ_CHECK(!BinHexNeedsMore(R.Decoder), "not ended after the input");
    if (R.Decoder.Stage == BinHexStage::Done)
        FUZZ_CHECK(R.Out.size() == R.Decoder.DataLength, "Done short of the data fork");
    return R;
}

// The fast decoder and the plain twin on the same text through the same rooms.
void ExpectTwinsEqual(const Result& Fast, const Result& Plain)
{
    const BinHexDecoder& F = Fast.Decoder;
    const BinHexDecoder& P = Plain.Decoder;
    FUZZ_CHECK(Fast.Out == Plain.Out, "fast and plain differ in bytes");
    FUZZ_CHECK(Fast.Calls == Plain.Calls, "fast and plain differ in a call's output or line left");
    FUZZ_CHECK(F.Stage == P.Stage && F.Fault == P.Fault, "fast and plain differ in stage or fault");
    FUZZ_CHECK(F.HeaderReady == P.HeaderReady && F.HeaderCrcOk == P.HeaderCrcOk &&
                   F.DataCrcOk == P.DataCrcOk && F.ResourceCrcOk == P.ResourceCrcOk,
               "fast and plain differ in a CRC");
    FUZZ_CHECK(F.DataLength == P.DataLength && F.ResourceLength == P.ResourceLength &&
                   std::string(F.Name, F.NameLength) == std::string(P.Name, P.NameLength),
               "fast and plain differ in the header");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 2)
        return 0;
    uint32_t Seed = 0x9E3779B9u ^ Data[0] ^ static_cast<uint32_t>(Data[1]) << 8;
    if ((Data[0] & 1) == 0) {
        std::string Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
        Result Large = Decode(FeedBinHex, Text, 0);
        Result Small = Decode(FeedBinHex, Text, Seed);
        FUZZ_CHECK(Small.Out == Large.Out, "small rooms change the bytes");
        FUZZ_CHECK(Small.Decoder.Stage == Large.Decoder.Stage, "small rooms change the stage");
        FUZZ_CHECK(Small.Decoder.Fault == Large.Decoder.Fault, "small rooms change the fault");
        FUZZ_CHECK(Small.Decoder.DataCrcOk == Large.Decoder.DataCrcOk &&
                       Small.Decoder.ResourceCrcOk == Large.Decoder.ResourceCrcOk,
                   "small rooms change a CRC");
        ExpectTwinsEqual(Large, Decode(FeedBinHexPlain, Text, 0));
        ExpectTwinsEqual(Small, Decode(FeedBinHexPlain, Text, Seed));
        return 0;
    }

    using namespace binhex_encoder;
    const uint8_t* Rest = Data + 2;
    size_t Left = Size - 2;
    size_t NameLength = Left > 0 ? 1 + Rest[0] % 63 : 1;
    std::string Name(NameLength, 'n');
    for (size_t I = 0; I < NameLength && I + 1 < Left; ++I)
        Name[I] = static_cast<char>(Rest[I + 1]);
    size_t Body = Left > NameLength + 1 ? Left - NameLength - 1 : 0;
    const uint8_t* Payload = Rest + (Left - Body);
    size_t Cut = Body > 0 ? Payload[0] * Body / 256 : 0;
    Bytes Fork(Payload, Payload + Cut);
    Bytes Resource(Payload + Cut, Payload + Body);
    Bytes Plain = Stream(Name, "TYPE", "CRTR", static_cast<uint16_t>(Data[1] << 8 | Data[0]), Fork,
                         Resource);
    std::string Encoded = "\n" + Text(RunLengthCode(Plain, (Data[0] & 2) != 0), 1 + Data[1] % 100);
    Result R = Decode(FeedBinHex, Encoded, Seed);
    ExpectTwinsEqual(R, Decode(FeedBinHexPlain, Encoded, Seed));
    FUZZ_CHECK(R.Decoder.Stage == BinHexStage::Done, "an encoding of ours not decoded");
    FUZZ_CHECK(R.Decoder.HeaderCrcOk && R.Decoder.DataCrcOk && R.Decoder.ResourceCrcOk,
               "a CRC of ours rejected");
    FUZZ_CHECK(R.Out == Fork, "the data fork decoded wrong");
    FUZZ_CHECK(std::string(R.Decoder.Name, R.Decoder.NameLength) == Name, "the name decoded wrong");
    FUZZ_CHECK(R.Decoder.ResourceLength == Resource.size(), "the resource length decoded wrong");
    return 0;
}
