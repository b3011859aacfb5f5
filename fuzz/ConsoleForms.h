// The forms a console line of the decoder may take, written out from the message catalogue so a
// line the catalogue does not know (or a heap report) stands out as a fault.
#pragma once

#include <string_view>

namespace ConsoleForms {

inline bool AllDigits(std::string_view Text)
{
    if (Text.empty())
        return false;
    for (char C : Text)
        if (C < '0' || C > '9')
            return false;
    return true;
}

inline bool IsInteger(std::string_view Text)
{
    if (!Text.empty() && Text[0] == '-')
        Text.remove_prefix(1);
    return AllDigits(Text);
}

inline bool TakePrefix(std::string_view& Text, std::string_view Prefix)
{
    if (Text.substr(0, Prefix.size()) != Prefix)
        return false;
    Text.remove_prefix(Prefix.size());
    return true;
}

// Splits Text at the last Marker: Head before it, Tail after it.
inline bool SplitLast(std::string_view Text, std::string_view Marker, std::string_view& Head,
                      std::string_view& Tail)
{
    size_t At = Text.rfind(Marker);
    if (At == std::string_view::npos)
        return false;
    Head = Text.substr(0, At);
    Tail = Text.substr(At + Marker.size());
    return true;
}

// "NAME, Section N", the tail of the section checksum reports.
inline bool SectionTail(std::string_view Rest)
{
    std::string_view Name, Number;
    return SplitLast(Rest, ", Section ", Name, Number) && AllDigits(Number);
}

// Eight upper-case hexadecimal digits: a CRC-32 as a form that carries one (yEnc) reports it.
inline bool Crc32Digits(std::string_view Text)
{
    if (Text.size() != 8)
        return false;
    for (char C : Text)
        if (!((C >= '0' && C <= '9') || (C >= 'A' && C <= 'F')))
            return false;
    return true;
}

// "NAME, Listed=A, Calculated=B", the tail of the whole-file reports; Crc the CRC form, whose
// values are a sum -r in decimal or a CRC-32 in hexadecimal.
inline bool MismatchTail(std::string_view Rest, bool Crc = false)
{
    std::string_view Head, Calculated, Name, Listed;
    auto Value = [Crc](std::string_view Text) { return IsInteger(Text) || (Crc && Crc32Digits(Text)); };
    return SplitLast(Rest, ", Calculated=", Head, Calculated) && Value(Calculated)
        && SplitLast(Head, ", Listed=", Name, Listed) && Value(Listed);
}

// "Section 3 of file NAME (5) is absent" / "Sections 2, 4-6 of file NAME (9) are absent".
inline bool MissingLine(std::string_view Text)
{
    bool Plural = TakePrefix(Text, "Sections ");
    if (!Plural && !TakePrefix(Text, "Section "))
        return false;
    std::string_view Ending = Plural ? ") are absent" : ") is absent";
    if (Text.size() < Ending.size() || Text.substr(Text.size() - Ending.size()) != Ending)
        return false;
    Text.remove_suffix(Ending.size());
    std::string_view Head, Total;
    if (!SplitLast(Text, " (", Head, Total) || !AllDigits(Total))
        return false;
    size_t At = Head.find(" of file ");
    if (At == std::string_view::npos || At == 0)
        return false;
    std::string_view List = Head.substr(0, At);
    for (char C : List)
        if (!((C >= '0' && C <= '9') || C == ',' || C == ' ' || C == '-'))
            return false;
    bool OneNumber = AllDigits(List);
    return Plural ? !OneNumber : OneNumber;
}

// The text after " * ".
inline bool ErrorText(std::string_view Text)
{
    static constexpr std::string_view Exact[] = {
        "Internal error opening TMP file",
        "File name expected",
        "Filenames of \"section\" and \"begin\" mismatch",
        "Filetime number expected",
        "Invalid filetime number",
        "Can not interpret CheckSum format",
        "Can not interpret section header",
        "Maximal section number mismatch",
        "Unexpected \"end\" encourented",
    };
    for (std::string_view Form : Exact)
        if (Text == Form)
            return true;
    std::string_view Rest = Text;
    if (TakePrefix(Rest, "Can not create ") || TakePrefix(Rest, "Failed to decode completely "))
        return true;
    Rest = Text;
    if (TakePrefix(Rest, "Duplicate section ")) {
        size_t At = Rest.find(" of file ");
        return At != std::string_view::npos && AllDigits(Rest.substr(0, At));
    }
    Rest = Text;
    if (TakePrefix(Rest, "CRC error \xC4 ") || TakePrefix(Rest, "Size mismatch \xC4 "))
        return SectionTail(Rest);
    Rest = Text;
    if (TakePrefix(Rest, "Size mismatch of file "))
        return MismatchTail(Rest);
    Rest = Text;
    if (TakePrefix(Rest, "CRC mismatch of file "))
        return MismatchTail(Rest, true);
    Rest = Text;
    // A BinHex file's resource fork, which the decoder does not write.
    if (TakePrefix(Rest, "Resource fork not written "))
        return !Rest.empty();
    Rest = Text;
    if (TakePrefix(Rest, "File is not terminated ("))
        return !Rest.empty() && Rest.back() == ')';
    return MissingLine(Text);
}

// " \xFE " + a 12-byte display name, with " (N)" after it for a joined multi-part file.
inline bool SuccessLine(std::string_view Line)
{
    std::string_view Rest = Line;
    if (!TakePrefix(Rest, " \xFE ") || Rest.size() < 12)
        return false;
    Rest.remove_prefix(12);
    if (Rest.empty())
        return true;
    return TakePrefix(Rest, " (") && !Rest.empty() && Rest.back() == ')'
        && AllDigits(Rest.substr(0, Rest.size() - 1));
}

// A line printed between the banner and the completion line.
inline bool BodyLine(std::string_view Line)
{
    std::string_view Rest = Line;
    if (TakePrefix(Rest, " * "))
        return ErrorText(Rest);
    return SuccessLine(Line);
}

}  // namespace ConsoleForms
