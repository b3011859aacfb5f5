// Micro-benchmarks of the decoder's hot path: the data-line test with and without its checksum
// fold, group decoding, the line reader and the output writer, each alone and the per-line path
// put together. Throughput is counted in bytes of encoded text (each line with one line end),
// except for the writer, which counts the decoded bytes it is handed.
//
// The inputs are made here by a small encoder written from the format's definition, over a
// fixed-seed pseudo-random payload, so every run measures the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchPlatform.h"
#include "base64/Base64Decode.h"
#include "base64/Base64Stream.h"
#include "state/DecoderState.h"
#include "decode/GroupDecoding.h"
#include "output/OutputNames.h"
#include "output/OutputWriter.h"
#include "scan/DataLine.h"
#include "scan/Fold.h"
#include "scan/LineReader.h"
#include "yenc/Crc32.h"
#include "yenc/YencDecode.h"

namespace {

constexpr size_t LinesPerBlock = 4096;  // one block of lines per timed pass: about 250 KB
constexpr size_t FullLineLength = 61;   // "M" and 60 value characters

// xorshift64: a fixed sequence, so inputs are the same in every run.
struct Xorshift {
    uint64_t State = 0x9E3779B97F4A7C15u;
    uint8_t NextByte()
    {
        State ^= State << 13;
        State ^= State >> 7;
        State ^= State << 17;
        return static_cast<uint8_t>(State >> 32);
    }
};

std::vector<uint8_t> MakePayload(size_t Size)
{
    Xorshift Random;
    std::vector<uint8_t> Payload(Size);
    for (uint8_t& Byte : Payload)
        Byte = Random.NextByte();
    return Payload;
}

// The character that stands for a 6-bit value: 32 + value, with the grave accent for 0.
char EncodeValue(uint32_t Value)
{
    Value &= 63;
    return Value == 0 ? '`' : static_cast<char>(32 + Value);
}

// One data line of Count (1..45) bytes, without its line end.
std::string EncodeLine(const uint8_t* Bytes, size_t Count)
{
    std::string Line(1, EncodeValue(static_cast<uint32_t>(Count)));
    for (size_t At = 0; At < Count; At += 3) {
        uint32_t A = Bytes[At];
        uint32_t B = At + 1 < Count ? Bytes[At + 1] : 0;
        uint32_t C = At + 2 < Count ? Bytes[At + 2] : 0;
        Line += EncodeValue(A >> 2);
        Line += EncodeValue(A << 4 | B >> 4);
        Line += EncodeValue(B << 2 | C >> 6);
        Line += EncodeValue(C);
    }
    return Line;
}

// The data lines of Payload, each followed by LineEnd.
std::string EncodeText(const std::vector<uint8_t>& Payload, const char* LineEnd)
{
    std::string Text;
    Text.reserve(Payload.size() / 45 * 64 + 64);
    for (size_t At = 0; At < Payload.size(); At += 45) {
        size_t Count = Payload.size() - At < 45 ? Payload.size() - At : 45;
        Text += EncodeLine(Payload.data() + At, Count);
        Text += LineEnd;
    }
    return Text;
}

// LinesPerBlock full lines laid end to end without line ends, as the test sees them.
std::string FullLineBlock()
{
    std::vector<uint8_t> Payload = MakePayload(LinesPerBlock * 45);
    std::string Block;
    Block.reserve(LinesPerBlock * FullLineLength);
    for (size_t Line = 0; Line < LinesPerBlock; ++Line)
        Block += EncodeLine(Payload.data() + Line * 45, 45);
    return Block;
}

// Runs Test over every line of a fresh copy of the block; the copy is not timed, since the test
// converts the lines in place and a converted line is no data line any more.
template <typename TestFunction>
void RunLineTest(benchmark::State& Bench, TestFunction Test)
{
    const std::string Original = FullLineBlock();
    std::string Work = Original;
    for (auto _ : Bench) {
        Bench.PauseTiming();
        std::memcpy(Work.data(), Original.data(), Original.size());
        Bench.ResumeTiming();
        size_t Accepted = 0;
        for (size_t Line = 0; Line < LinesPerBlock; ++Line) {
            TextSpan Span{Work.data() + Line * FullLineLength, static_cast<uint32_t>(FullLineLength)};
            Accepted += Test(Span) ? 1 : 0;
        }
        if (Accepted != LinesPerBlock)
            Bench.SkipWithError("a line of the block was not accepted");
        benchmark::DoNotOptimize(Accepted);
    }
    Bench.SetBytesProcessed(static_cast<int64_t>(Bench.iterations() * LinesPerBlock * (FullLineLength + 1)));
}

void BM_CheckDataLine(benchmark::State& Bench)
{
    uint16_t Sum = 0;
    RunLineTest(Bench, [&Sum](TextSpan Span) { return CheckDataLine(Span, Sum, false); });
    benchmark::DoNotOptimize(Sum);
}
BENCHMARK(BM_CheckDataLine);

void BM_CheckDataLineUnsummed(benchmark::State& Bench)
{
    RunLineTest(Bench, [](TextSpan Span) { return CheckDataLineUnsummed(Span, false); });
}
BENCHMARK(BM_CheckDataLineUnsummed);

// The checksum chain alone over the same text: the serial floor of the summed test.
void BM_FoldBytes(benchmark::State& Bench)
{
    const std::string Block = FullLineBlock();
    const uint8_t* Bytes = reinterpret_cast<const uint8_t*>(Block.data());
    uint16_t Sum = 0;
    for (auto _ : Bench) {
        FoldBytes(Bytes, Block.size(), Sum);
        benchmark::DoNotOptimize(Sum);
    }
    Bench.SetBytesProcessed(static_cast<int64_t>(Bench.iterations() * Block.size()));
}
BENCHMARK(BM_FoldBytes);

// The wide folds over the same text (argument 0) and over random bytes (argument 1), whose
// carries come twice as often; argument 2 is 256 KB of 0xFF bytes.
template <int Which>
void BM_FoldWide(benchmark::State& Bench)
{
    FoldKernel Fold = Which == 0 ? FoldBytesFast : Which == 1 ? Sse2FoldKernel() : Avx2FoldKernel();
    if (Fold == nullptr) {
        Bench.SkipWithError("this processor lacks the instructions");
        return;
    }
    std::string Text = FullLineBlock();
    std::vector<uint8_t> Random = MakePayload(Text.size());
    std::vector<uint8_t> Block = Bench.range(0) == 0 ? std::vector<uint8_t>(Text.begin(), Text.end())
                                 : Bench.range(0) == 1 ? Random
                                                       : std::vector<uint8_t>(Text.size(), 0xFF);
    uint16_t Sum = 0;
    for (auto _ : Bench) {
        Fold(Block.data(), Block.size(), Sum);
        benchmark::DoNotOptimize(Sum);
    }
    Bench.SetBytesProcessed(static_cast<int64_t>(Bench.iterations() * Block.size()));
}
BENCHMARK_TEMPLATE(BM_FoldWide, 0)->Arg(0)->Arg(1)->Arg(2)->ArgName("input");
BENCHMARK_TEMPLATE(BM_FoldWide, 1)->Arg(0)->Arg(1)->Arg(2)->ArgName("input");
BENCHMARK_TEMPLATE(BM_FoldWide, 2)->Arg(0)->Arg(1)->Arg(2)->ArgName("input");

// Decodes LinesPerBlock lines of values; the argument is the number of value characters a
// line has: 60 for full lines, fewer for the padded path of a short line.
void BM_DecodeGroups(benchmark::State& Bench)
{
    const size_t ValueCount = static_cast<size_t>(Bench.range(0));
    std::string Block = FullLineBlock();
    for (char& C : Block)
        C = static_cast<char>(ValueTable[static_cast<uint8_t>(C)]);
    uint8_t Bytes[MaxLineBytes];
    for (auto _ : Bench) {
        for (size_t Line = 0; Line < LinesPerBlock; ++Line) {
            const uint8_t* Values = reinterpret_cast<const uint8_t*>(Block.data()) + Line * FullLineLength + 1;
            DecodeGroups(Values, ValueCount, Bytes);
            benchmark::DoNotOptimize(Bytes);
        }
        benchmark::ClobberMemory();
    }
    Bench.SetBytesProcessed(static_cast<int64_t>(Bench.iterations() * LinesPerBlock * (ValueCount + 2)));
}
BENCHMARK(BM_DecodeGroups)->Arg(60)->Arg(20);

constexpr size_t ReaderPayload = 8u << 20;  // 8 MiB decoded, about 11 MiB of text

// Cuts the whole input into lines; the argument picks the line end: 0 = LF, 1 = CR LF.
void BM_LineReader(benchmark::State& Bench)
{
    BenchPlatform System;
    System.Input = EncodeText(MakePayload(ReaderPayload), Bench.range(0) == 0 ? "\n" : "\r\n");
    LineReader Reader;
    for (auto _ : Bench) {
        FileHandle File;
        System.OpenRead("input", File);
        OpenReader(Reader, System, File);
        size_t Lines = 0;
        while (!ReaderAtEnd(Reader)) {
            TextSpan Line = ReadLine(Reader);
            benchmark::DoNotOptimize(Line.Data);
            ++Lines;
        }
        CloseReader(Reader);
        benchmark::DoNotOptimize(Lines);
    }
    Bench.SetBytesProcessed(static_cast<int64_t>(Bench.iterations() * System.Input.size()));
}
BENCHMARK(BM_LineReader)->Arg(0)->Arg(1)->ArgName("crlf");

constexpr size_t WriterBytes = 4u << 20;  // decoded bytes per pass

// Hands the writer WriterBytes in calls of the argument's size (45: one data line) and closes
// the output; the platform drops the blocks, so only the buffering is measured.
void BM_WriteOutput(benchmark::State& Bench)
{
    const size_t Chunk = static_cast<size_t>(Bench.range(0));
    const std::vector<uint8_t> Bytes = MakePayload(WriterBytes + Chunk);
    BenchPlatform System;
    DecoderState State;
    State.System = &System;
    for (auto _ : Bench) {
        OpenOutput(State, "output");
        for (size_t At = 0; At < WriterBytes; At += Chunk)
            WriteOutput(State, Bytes.data() + At, Chunk);
        CloseOutput(State);
    }
    benchmark::DoNotOptimize(System.BytesWritten);
    Bench.SetBytesProcessed(static_cast<int64_t>(Bench.iterations() * WriterBytes));
}
BENCHMARK(BM_WriteOutput)->Arg(45)->Arg(1024);

// The whole per-line path outside the scanner: read a line, test it with the checksum fold,
// decode its groups and write its bytes.
void BM_LinePath(benchmark::State& Bench)
{
    BenchPlatform System;
    System.Input = EncodeText(MakePayload(ReaderPayload), "\n");
    DecoderState State;
    State.System = &System;
    for (auto _ : Bench) {
        FileHandle File;
        System.OpenRead("input", File);
        OpenReader(State.Reader, System, File);
        OpenOutput(State, "output");
        uint16_t Sum = 0;
        while (!ReaderAtEnd(State.Reader)) {
            State.Work = ReadLine(State.Reader);
            if (!CheckDataLine(State.Work, Sum, true)) {
                Bench.SkipWithError("a data line was not accepted");
                break;
            }
            DecodeDataLine(State);
        }
        CloseOutput(State);
        CloseReader(State.Reader);
        benchmark::DoNotOptimize(Sum);
    }
    if (System.BytesWritten != Bench.iterations() * ReaderPayload)
        Bench.SkipWithError("the writer did not receive every decoded byte");
    Bench.SetBytesProcessed(static_cast<int64_t>(Bench.iterations() * System.Input.size()));
}
BENCHMARK(BM_LinePath);

// Base64 text written by an encoder from RFC 4648: LinesPerBlock lines of 76 characters (57
// bytes each, about 300 KB of text in all) laid end to end, without line ends.
std::string Base64Block()
{
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> Payload = MakePayload(LinesPerBlock * 57);
    std::string Text;
    Text.reserve(Payload.size() / 3 * 4);
    for (size_t At = 0; At + 3 <= Payload.size(); At += 3) {
        uint32_t Group = uint32_t{Payload[At]} << 16 | uint32_t{Payload[At + 1]} << 8 | Payload[At + 2];
        for (int K = 0; K < 4; ++K)
            Text += Alphabet[Group >> (18 - 6 * K) & 63];
    }
    return Text;
}

// The base64 kernels: 0 the plain twin, 1 the table-driven one, 2 SSSE3, 3 AVX2. The argument
// is the length of a call: 76 for the lines of a MIME body, one at a time, 0 for the whole
// block in one call. Counted in characters of text.
template <int Which>
void BM_Base64Kernel(benchmark::State& Bench)
{
    Base64Kernel Kernel = Which == 0   ? DecodeBase64Plain
                          : Which == 1 ? DecodeBase64Portable
                          : Which == 2 ? Ssse3Base64Kernel()
                                       : Avx2Base64Kernel();
    if (Kernel == nullptr) {
        Bench.SkipWithError("this processor lacks the instructions");
        return;
    }
    const std::string Text = Base64Block();
    const size_t Line = Bench.range(0) == 0 ? Text.size() : static_cast<size_t>(Bench.range(0));
    std::vector<uint8_t> Out(Text.size() / 4 * 3);
    for (auto _ : Bench) {
        size_t Done = 0;
        for (size_t At = 0; At < Text.size(); At += Line)
            Done += Kernel(Text.data() + At, Line, Out.data() + At / 4 * 3);
        if (Done != Text.size()) {
            Bench.SkipWithError("the kernel stopped early");
            break;
        }
        benchmark::DoNotOptimize(Out.data());
        benchmark::ClobberMemory();
    }
    Bench.SetBytesProcessed(static_cast<int64_t>(Bench.iterations() * Text.size()));
}
BENCHMARK_TEMPLATE(BM_Base64Kernel, 0)->Arg(76)->Arg(0)->ArgName("line");
BENCHMARK_TEMPLATE(BM_Base64Kernel, 1)->Arg(76)->Arg(0)->ArgName("line");
BENCHMARK_TEMPLATE(BM_Base64Kernel, 2)->Arg(76)->Arg(0)->ArgName("line");
BENCHMARK_TEMPLATE(BM_Base64Kernel, 3)->Arg(76)->Arg(0)->ArgName("line");

// The line decoder over the same 76-character lines with the best kernel: the kernel's cost
// and the stream's per line.
void BM_Base64Stream(benchmark::State& Bench)
{
    const std::string Text = Base64Block();
    const Base64Kernel Kernel = BestBase64Kernel();
    std::vector<uint8_t> Out(Text.size() / 4 * 3 + 8);
    for (auto _ : Bench) {
        Base64Stream Stream;
        StartBase64(Stream);
        size_t Written = 0;
        for (size_t At = 0; At < Text.size(); At += 76)
            Written += FeedBase64(Stream, Text.data() + At, 76, Out.data() + Written, Kernel);
        Written += FinishBase64(Stream, Out.data() + Written);
        if (Written != Text.size() / 4 * 3 || Stream.SawInvalid) {
            Bench.SkipWithError("the stream did not decode every byte");
            break;
        }
        benchmark::DoNotOptimize(Out.data());
        benchmark::ClobberMemory();
    }
    Bench.SetBytesProcessed(static_cast<int64_t>(Bench.iterations() * Text.size()));
}
BENCHMARK(BM_Base64Stream);

// Range(0) single-part files whose different begin-line names all reduce to NAME.TXT: each
// after the first gets a BASE~N name of its own. The time per name must stay flat as the
// count grows (the fitted complexity is O(N)); trying every N from 1 again would make it grow
// with the count.
void BM_CollidingNames(benchmark::State& Bench)
{
    const int64_t Count = Bench.range(0);
    BenchPlatform System;
    for (auto _ : Bench) {
        DecoderState State;
        State.System = &System;
        Assign(State.FileName, "NAME.TXT");
        for (int64_t I = 0; I < Count; ++I) {
            char Begin[32];
            int Length = std::snprintf(Begin, sizeof(Begin), "name-%lld.txt", static_cast<long long>(I));
            Assign(State.BeginName, std::string_view(Begin, static_cast<size_t>(Length)));
            if (!ChooseSingleName(State)) {
                Bench.SkipWithError("no name was left");
                break;
            }
            NoteSingleOutput(State);
        }
        benchmark::DoNotOptimize(State.OutName);
        ReleaseWrittenNames(State);
    }
    Bench.SetItemsProcessed(Bench.iterations() * Count);
    Bench.SetComplexityN(Count);
}
BENCHMARK(BM_CollidingNames)->RangeMultiplier(2)->Range(2500, 20000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// yEnc lines of 128 characters (one more after an escape at the end) from the format's
// definition: each byte plus 42, with NUL, LF, CR and '=' escaped as '=' and the byte plus 64,
// and so TAB and SPACE at a line's ends and '.' at its start. Random bytes make about one
// escape in 60 bytes, as real posts do.
std::vector<std::string> YencLines(const std::vector<uint8_t>& Payload)
{
    std::vector<std::string> Lines(1);
    for (size_t At = 0; At < Payload.size(); ++At) {
        std::string& Line = Lines.back();
        uint8_t Char = static_cast<uint8_t>(Payload[At] + 42);
        bool First = Line.empty();
        bool Last = Line.size() + 1 >= 128;
        if (Char == 0 || Char == '\n' || Char == '\r' || Char == '=' ||
            ((First || Last) && (Char == '\t' || Char == ' ')) || (First && Char == '.')) {
            Line += '=';
            Line += static_cast<char>(Char + 64);
        } else {
            Line += static_cast<char>(Char);
        }
        if (Line.size() >= 128 && At + 1 < Payload.size())
            Lines.emplace_back();
    }
    return Lines;
}

// Decodes 2048 yEnc lines (about 260 KB) one at a time: the plain twin (0), the scalar kernel
// (1), SSSE3 (2), AVX2 (3). Counted in encoded bytes.
template <int Which>
void BM_YencDecode(benchmark::State& Bench)
{
    YencKernel Decode = Which == 0   ? DecodeYencPlain
                        : Which == 1 ? DecodeYencScalar
                        : Which == 2 ? Ssse3YencKernel()
                                     : Avx2YencKernel();
    if (Decode == nullptr) {
        Bench.SkipWithError("this processor lacks the instructions");
        return;
    }
    const std::vector<std::string> Lines = YencLines(MakePayload(2048 * 126));
    size_t Encoded = 0;
    for (const std::string& Line : Lines)
        Encoded += Line.size();
    std::vector<uint8_t> Out(256);
    for (auto _ : Bench) {
        bool Escape = false;
        size_t Decoded = 0;
        for (const std::string& Line : Lines) {
            Decoded += Decode(Line.data(), Line.size(), Out.data(), Escape);
            benchmark::DoNotOptimize(Out.data());
        }
        benchmark::DoNotOptimize(Decoded);
    }
    Bench.SetBytesProcessed(static_cast<int64_t>(Bench.iterations() * Encoded));
}
BENCHMARK_TEMPLATE(BM_YencDecode, 0);
BENCHMARK_TEMPLATE(BM_YencDecode, 1);
BENCHMARK_TEMPLATE(BM_YencDecode, 2);
BENCHMARK_TEMPLATE(BM_YencDecode, 3);

// CRC-32 of 256 KB, in pieces of the argument's size: 126 bytes, a line's decoded bytes, or all
// at once.
void BM_Crc32Update(benchmark::State& Bench)
{
    const std::vector<uint8_t> Payload = MakePayload(256 * 1024);
    size_t Piece = static_cast<size_t>(Bench.range(0));
    for (auto _ : Bench) {
        uint32_t Crc = 0;
        for (size_t At = 0; At < Payload.size(); At += Piece)
            Crc = Crc32Update(Crc, Payload.data() + At, std::min(Piece, Payload.size() - At));
        benchmark::DoNotOptimize(Crc);
    }
    Bench.SetBytesProcessed(static_cast<int64_t>(Bench.iterations() * Payload.size()));
}
BENCHMARK(BM_Crc32Update)->Arg(126)->Arg(256 * 1024)->ArgName("piece");

BENCHMARK_MAIN();
