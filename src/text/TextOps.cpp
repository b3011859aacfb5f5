#include "text/TextOps.h"

#include <charconv>

NumberBuffer NumberText(int64_t Value)
{
    NumberBuffer Text;
    auto Result = std::to_chars(Text.Bytes, Text.Bytes + sizeof(Text.Bytes), Value);
    // to_chars writes no terminating zero; the end pointer it returns is the only source of the
    // length.
    Text.Length = static_cast<uint32_t>(Result.ptr - Text.Bytes);
    return Text;
}

NumberBuffer PaddedNumber(int64_t Value, unsigned Width, char Fill)
{
    NumberBuffer Digits = NumberText(Value);
    // A number already wide enough is returned whole, never cut, and so is one whose Width exceeds
    // the buffer. Otherwise 42 with Width 5 and Fill '0' gets three fill characters and becomes
    // 00042.
    if (Digits.Length >= Width || Width > sizeof(Digits.Bytes))
        return Digits;
    NumberBuffer Text;
    uint32_t Pad = Width - Digits.Length;
    for (uint32_t I = 0; I < Pad; ++I)
        AppendChar(Text, Fill);
    Append(Text, Digits.View());
    return Text;
}

FixedText<8> HexLong(int32_t Value)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    uint32_t Bits = static_cast<uint32_t>(Value);
    FixedText<8> Text;
    // Takes four bits at a time from the top, so there are always eight digits: 255 gives 000000FF
    // and -1 gives FFFFFFFF.
    for (int Shift = 28; Shift >= 0; Shift -= 4)
        AppendChar(Text, Digits[(Bits >> Shift) & 15]);
    return Text;
}

bool IsBlankOrTab(char C)
{
    return C == ' ' || C == '\t';
}

// Only the window moves; the bytes stay as they are. A text of nothing but blanks is used up by
// the first loop, and the length test then keeps the second from reading before it.
void TrimBlanks(TextSpan& Text)
{
    while (Text.Length > 0 && IsBlankOrTab(Text.Data[0])) {
        ++Text.Data;
        --Text.Length;
    }
    while (Text.Length > 0 && IsBlankOrTab(Text.Data[Text.Length - 1]))
        --Text.Length;
}

// Returns 0 for an empty text, an invalid sequence or one cut off by the end of the text, so
// callers must handle 0 before advancing by the result.
uint32_t Utf8SequenceLength(std::string_view Text)
{
    if (Text.empty())
        return 0;
    uint8_t Lead = static_cast<uint8_t>(Text[0]);
    if (Lead < 0x80)
        return 1;
    // The lead byte gives the length and the range its first continuation byte must lie in,
    // which rules out overlong forms, surrogates and values past U+10FFFF.
    uint32_t Length = 0;
    uint8_t Low = 0x80, High = 0xBF;
    if (Lead >= 0xC2 && Lead <= 0xDF)
        Length = 2;
    else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        Low = Lead == 0xE0 ? 0xA0 : 0x80;
        High = Lead == 0xED ? 0x9F : 0xBF;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        Low = Lead == 0xF0 ? 0x90 : 0x80;
        High = Lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (Text.size() < Length)
        return 0;
    for (uint32_t I = 1; I < Length; ++I) {
        uint8_t Byte = static_cast<uint8_t>(Text[I]);
        // Only the first continuation byte has the narrowed range. E0 80 80 fails because 80 is
        // below A0, and ED A0 80, a surrogate, because A0 is above 9F.
        if (Byte < (I == 1 ? Low : 0x80) || Byte > (I == 1 ? High : 0xBF))
            return 0;
    }
    return Length;
}

bool IsValidUtf8(std::string_view Text)
{
    while (!Text.empty()) {
        uint32_t Length = Utf8SequenceLength(Text);
        if (Length == 0)
            return false;
        Text.remove_prefix(Length);
    }
    return true;
}

std::string_view CutText(std::string_view Text, size_t Limit, bool Utf8)
{
    // Past this test Text[Limit] exists. It is the first byte dropped: if it continues a
    // character, the cut moves back to that character's start. The bytes 61 C3 A9 with Limit 2 are
    // thus cut to 61.
    if (Text.size() <= Limit)
        return Text;
    // In valid UTF-8 a character starts at every byte that is no continuation byte.
    if (Utf8)
        while (Limit > 0 && (static_cast<uint8_t>(Text[Limit]) & 0xC0) == 0x80)
            --Limit;
    return Text.substr(0, Limit);
}

namespace {

bool IsControl(uint8_t Byte)
{
    return Byte < 0x20 || Byte == 0x7F;
}

}  // namespace

// Out must have room for Name.size() bytes. Without Utf8 each byte is judged alone, and those from
// 0x80 up pass unchanged.
size_t MakeNameSafe(std::string_view Name, bool Utf8, char* Out)
{
    size_t Written = 0;
    for (size_t At = 0; At < Name.size();) {
        uint32_t Length = Utf8 ? Utf8SequenceLength(Name.substr(At)) : 1;
        uint8_t Lead = static_cast<uint8_t>(Name[At]);
        // C1 controls are the two-byte sequences 0xC2 0x80 to 0xC2 0x9F.
        bool Unsafe = Length == 0 || (Length == 1 && IsControl(Lead))
            || (Length == 2 && Lead == 0xC2 && static_cast<uint8_t>(Name[At + 1]) < 0xA0);
        if (Unsafe) {
            Out[Written++] = '?';
            // An invalid byte is replaced by itself, so reading resumes at the very next byte; a
            // two-byte control becomes a single "?".
            At += Length == 0 ? 1 : Length;
            continue;
        }
        for (uint32_t I = 0; I < Length; ++I)
            Out[Written++] = Name[At + I];
        At += Length;
    }
    return Written;
}

NameParts SplitName(std::string_view Path)
{
    NameParts Parts;
    // Decided once for the whole path: the separators and the dot are ASCII, so splitting there
    // cannot break a character of valid UTF-8.
    bool Utf8 = IsValidUtf8(Path);
    size_t Cut = Path.find_last_of("\\/:");
    std::string_view Rest = Path;
    if (Cut != std::string_view::npos) {
        Assign(Parts.Directory, CutText(Path.substr(0, Cut + 1), sizeof(Parts.Directory.Bytes), Utf8));
        Rest = Path.substr(Cut + 1);
    }
    // The first dot counts, and it stays with the extension: before any cutting, C:\TMP\a.tar.gz
    // splits into C:\TMP\, a and .tar.gz.
    size_t Dot = Rest.find('.');
    Assign(Parts.Base, CutText(Rest.substr(0, Dot), sizeof(Parts.Base.Bytes), Utf8));
    if (Dot != std::string_view::npos)
        Assign(Parts.Extension, CutText(Rest.substr(Dot), sizeof(Parts.Extension.Bytes), Utf8));
    return Parts;
}

FixedText<12> DisplayName(std::string_view Name)
{
    FixedText<79> Lower;
    Assign(Lower, Name);
    ToLower(Lower);
    NameParts Parts = SplitName(Lower.View());
    FixedText<12> Shown;
    Assign(Shown, Parts.Base.View());
    PadRight(Shown, 8);
    Append(Shown, Parts.Extension.View());
    PadRight(Shown, 12);
    // Overwrites the extension's dot, which follows the base padded to 8: README.TXT is shown as
    // "readme", three blanks and "txt". The padding to 12 before it means this byte is set even
    // without an extension.
    Shown.Bytes[8] = ' ';
    return Shown;
}

bool StartsWithNoCase(std::string_view Line, std::string_view Prefix)
{
    if (Line.size() < Prefix.size())
        return false;
    for (size_t I = 0; I < Prefix.size(); ++I) {
        char C = Line[I];
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C + 32);
        if (C != Prefix[I])
            return false;
    }
    return true;
}
