// Inputs for whole-run tests, made by an encoder written from the format's definition (never
// by the decoder under test), and small readers of what a run left behind.
//
// A data line is a count character (32 + n) followed by the bytes in groups of three, each
// group written as four characters of 32 + its 6-bit values, a value of 0 written as a grave
// accent. The checksum of a section is BSD "sum -r": rotate the 16-bit sum right by one bit,
// then add the byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "MemoryPlatform.h"
#include "app/RunDecoder.h"

namespace UuTest {

inline char EncodeValue(unsigned Value)
{
    return Value == 0 ? '`' : static_cast<char>(32 + Value);
}

// One data line for at most 45 bytes (more are allowed, for lines with a count above 45).
inline std::string EncodeLine(std::string_view Bytes)
{
    std::string Line(1, EncodeValue(static_cast<unsigned>(Bytes.size()) & 63));
    for (size_t I = 0; I < Bytes.size(); I += 3) {
        unsigned A = static_cast<uint8_t>(Bytes[I]);
        unsigned B = I + 1 < Bytes.size() ? static_cast<uint8_t>(Bytes[I + 1]) : 0;
        unsigned C = I + 2 < Bytes.size() ? static_cast<uint8_t>(Bytes[I + 2]) : 0;
        Line += EncodeValue(A >> 2);
        Line += EncodeValue((A & 3) << 4 | B >> 4);
        Line += EncodeValue((B & 15) << 2 | C >> 6);
        Line += EncodeValue(C & 63);
    }
    return Line;
}

// Lines of 45 bytes, the last one shorter.
inline std::vector<std::string> EncodeLines(std::string_view Bytes)
{
    std::vector<std::string> Lines;
    for (size_t At = 0; At < Bytes.size(); At += 45)
        Lines.push_back(EncodeLine(Bytes.substr(At, 45)));
    return Lines;
}

inline std::string JoinLines(const std::vector<std::string>& Lines)
{
    std::string Text;
    for (const std::string& Line : Lines)
        Text += Line + "\n";
    return Text;
}

// A whole single-part encoding: begin line, data lines, terminator, end.
inline std::string EncodeSingle(std::string_view Name, std::string_view Bytes)
{
    return "begin 644 " + std::string(Name) + "\n" + JoinLines(EncodeLines(Bytes)) + "`\nend\n";
}

// BSD sum -r: rotate right by one through the low bit, add the byte, keep 16 bits.
inline uint16_t SumR(std::string_view Bytes, uint16_t Start = 0)
{
    uint16_t Sum = Start;
    for (char C : Bytes)
        Sum = static_cast<uint16_t>(((Sum >> 1) | ((Sum & 1u) << 15)) + static_cast<uint8_t>(C));
    return Sum;
}

// Bytes of every value in an order that depends on Seed.
inline std::string Payload(size_t Size, uint32_t Seed)
{
    std::string Bytes(Size, '\0');
    uint32_t X = Seed * 2654435761u + 12345u;
    for (size_t I = 0; I < Size; ++I) {
        X = X * 1103515245u + 12345u;
        Bytes[I] = static_cast<char>(X >> 23);
    }
    return Bytes;
}

// One section of a multi-part encoding.
struct Section {
    std::string File;       // name as the header writes it
    int Number = 1;
    int Total = 0;          // 0: a header without the total ("section N of file NAME")
    std::string Bytes;      // the bytes this section carries
    bool Begin = false;     // carries the begin line (normally section 1)
    bool Last = false;      // carries the terminator and the "end" line
    long Filetime = -1;     // the filetime line's number; -1 for none
    bool SumLine = true;    // closed by a correct "sum -r/size S/L section" line
};

inline std::string EncodeSection(const Section& S)
{
    std::string Text = "section " + std::to_string(S.Number) + " of ";
    if (S.Total > 0)
        Text += std::to_string(S.Total) + " of ";
    Text += "file " + S.File + "\n";
    if (S.Filetime >= 0)
        Text += "filetime " + std::to_string(S.Filetime) + "\n";
    std::vector<std::string> Body;
    if (S.Begin)
        Body.push_back("begin 644 " + S.File);
    for (std::string& Line : EncodeLines(S.Bytes))
        Body.push_back(std::move(Line));
    if (S.Last) {
        Body.push_back("`");
        Body.push_back("end");
    }
    std::string Counted = JoinLines(Body);
    Text += Counted;
    if (S.SumLine)
        Text += "sum -r/size " + std::to_string(SumR(Counted)) + "/" + std::to_string(Counted.size())
            + " section\n";
    return Text;
}

inline std::string EntireLine(std::string_view FileBytes)
{
    return "sum -r/size " + std::to_string(SumR(FileBytes)) + "/" + std::to_string(FileBytes.size())
        + " entire\n";
}

// Cuts Bytes into Count parts of nearly equal size.
inline std::vector<std::string> SplitBytes(std::string_view Bytes, size_t Count)
{
    std::vector<std::string> Parts;
    size_t At = 0;
    for (size_t I = 0; I < Count; ++I) {
        size_t Size = (Bytes.size() - At) / (Count - I);
        Parts.emplace_back(Bytes.substr(At, Size));
        At += Size;
    }
    return Parts;
}

// Sections 1..Count of one file carrying Bytes, with totals in every header.
inline std::vector<Section> MakeSections(const std::string& File, std::string_view Bytes, int Count)
{
    std::vector<Section> Sections;
    std::vector<std::string> Parts = SplitBytes(Bytes, static_cast<size_t>(Count));
    for (int I = 1; I <= Count; ++I)
        Sections.push_back(Section{.File = File, .Number = I, .Total = Count, .Bytes = Parts[I - 1],
                                   .Begin = I == 1, .Last = I == Count});
    return Sections;
}

// Sections 1..N of File cut from Bytes in the given sizes, with totals in every header.
inline std::vector<Section> SectionsOfSizes(const std::string& File, const std::string& Bytes,
                                            const std::vector<size_t>& Sizes)
{
    std::vector<Section> Sections;
    size_t At = 0;
    int Count = static_cast<int>(Sizes.size());
    for (int I = 1; I <= Count; ++I) {
        size_t Size = Sizes[static_cast<size_t>(I - 1)];
        Sections.push_back(Section{.File = File, .Number = I, .Total = Count, .Bytes = Bytes.substr(At, Size),
                                   .Begin = I == 1, .Last = I == Count});
        At += Size;
    }
    return Sections;
}

// The encodings of the sections of Sections numbered as in Order, in that order.
inline std::string InOrder(const std::vector<Section>& Sections, std::initializer_list<int> Order)
{
    std::string Text;
    for (int Number : Order)
        Text += EncodeSection(Sections[static_cast<size_t>(Number - 1)]);
    return Text;
}

constexpr const char* InputName = "IN.UUE";

// Runs the program on Input stored as IN.UUE.
inline void RunOn(MemoryPlatform& System, const std::string& Input)
{
    System.Files[InputName].Bytes = Input;
    const char* Arguments[] = {InputName};
    RunProgram(System, 1, Arguments);
}

// Decodes the one input IN.UUE, already stored, with the given bulk-line loop.
inline int DecodeInputWith(MemoryPlatform& System, FullLinesDecoder Decoder)
{
    const char* Names[] = {InputName};
    ProgramOptions Options;
    Options.Names = Names;
    Options.NameCount = 1;
    return RunDecoder(System, Options, Decoder);
}

// The console lines of the run between the banner (four lines) and the completion lines (an
// empty line and "UU VORN ─ Complete!"); the completion lines are kept when they are missing,
// so a test comparing the result notices.
inline std::vector<std::string> Report(const MemoryPlatform& System)
{
    std::vector<std::string> Lines(System.Console.begin() + (System.Console.size() >= 4 ? 4 : 0),
                                   System.Console.end());
    if (Lines.size() >= 2 && Lines[Lines.size() - 1] == "UU VORN \xC4 Complete!"
        && Lines[Lines.size() - 2].empty())
        Lines.resize(Lines.size() - 2);
    else
        Lines.push_back("<no completion line>");
    return Lines;
}

// Byte strings compared with a short message: sizes and the first difference, not the bytes.
inline testing::AssertionResult SameBytes(const std::string& Actual, const std::string& Expected)
{
    if (Actual == Expected)
        return testing::AssertionSuccess();
    size_t At = 0;
    while (At < Actual.size() && At < Expected.size() && Actual[At] == Expected[At])
        ++At;
    return testing::AssertionFailure() << "got " << Actual.size() << " bytes, expected " << Expected.size()
                                       << ", first difference at " << At;
}

inline bool IsTempName(std::string_view Name)
{
    if (Name.size() != 12 || Name.substr(8) != ".TMP")
        return false;
    for (char C : Name.substr(0, 8))
        if (!((C >= '0' && C <= '9') || (C >= 'A' && C <= 'F')))
            return false;
    return true;
}

// The temporary files present, in name order.
inline std::vector<std::string> TempFiles(const MemoryPlatform& System)
{
    std::vector<std::string> Names;
    for (const auto& [Name, Entry] : System.Files)
        if (IsTempName(Name))
            Names.push_back(Name);
    return Names;
}

// The temporary entry the Number-th final output of a run is written to before it is renamed
// (numbers from 1): a fault planted on it hits that output.
inline std::string PartName(uint32_t Number)
{
    char Name[32];
    std::snprintf(Name, sizeof Name, ".uuvorn-%08X.part", Number);
    return Name;
}

// The temporary files created during the run, in order of creation.
inline std::vector<std::string> TempsCreated(const MemoryPlatform& System)
{
    std::vector<std::string> Names;
    for (const std::string& Name : System.Created)
        if (IsTempName(Name))
            Names.push_back(Name);
    return Names;
}

inline bool HasLineStartingWith(const std::vector<std::string>& Lines, std::string_view Start)
{
    for (const std::string& Line : Lines)
        if (Line.compare(0, Start.size(), Start) == 0)
            return true;
    return false;
}

// Success lines start with a blank and the square glyph.
inline bool HasSuccessLine(const std::vector<std::string>& Lines)
{
    return HasLineStartingWith(Lines, " \xFE ");
}

}  // namespace UuTest
