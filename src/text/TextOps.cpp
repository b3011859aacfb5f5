#include "text/TextOps.h"

#include <charconv>

NumberBuffer NumberText(int64_t Value)
{
    NumberBuffer Text;
    auto Result = std::to_chars(Text.Bytes, Text.Bytes + sizeof(Text.Bytes), Value);
    Text.Length = static_cast<uint32_t>(Result.ptr - Text.Bytes);
    return Text;
}

NumberBuffer PaddedNumber(int64_t Value, unsigned Width, char Fill)
{
    NumberBuffer Digits = NumberText(Value);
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
    for (int Shift = 28; Shift >= 0; Shift -= 4)
        AppendChar(Text, Digits[(Bits >> Shift) & 15]);
    return Text;
}

bool IsBlankOrTab(char C)
{
    return C == ' ' || C == '\t';
}

void TrimBlanks(TextSpan& Text)
{
    while (Text.Length > 0 && IsBlankOrTab(Text.Data[0])) {
        ++Text.Data;
        --Text.Length;
    }
    while (Text.Length > 0 && IsBlankOrTab(Text.Data[Text.Length - 1]))
        --Text.Length;
}

NameParts SplitName(std::string_view Path)
{
    NameParts Parts;
    size_t Cut = Path.find_last_of("\\/:");
    std::string_view Rest = Path;
    if (Cut != std::string_view::npos) {
        Assign(Parts.Directory, Path.substr(0, Cut + 1));
        Rest = Path.substr(Cut + 1);
    }
    size_t Dot = Rest.find('.');
    Assign(Parts.Base, Rest.substr(0, Dot));
    if (Dot != std::string_view::npos)
        Assign(Parts.Extension, Rest.substr(Dot));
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
    Shown.Bytes[8] = ' ';
    return Shown;
}
