/*
 * Translates between code page 437 bytes and UTF-16 units, and judges file names by the rules
 * Windows applies to them, working on the bytes alone. One table of the upper 128 glyphs serves
 * both directions: a byte indexes it, a unit is searched for in it. The name checks build on each
 * other, the refusal test ending in the device test, which compares words without regard to ASCII
 * case. Nothing here keeps state, and names come with a length, so they need no terminating null.
 */
#include "platform/Win32Names.h"

namespace {

// Bytes 128 to 255 of code page 437, in order.
constexpr char16_t UpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

constexpr unsigned char SuperscriptTwo = 0xFD;  // COM² and LPT² are devices too

char Upper(char C)
{
    return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
}

// Only Text is folded, so Word must be given in upper case. Both must end together: "CO" and
// "CONX" do not match "CON".
bool SameIgnoringCase(const char* Text, size_t Length, const char* Word)
{
    size_t At = 0;
    for (; At < Length && Word[At] != '\0'; ++At)
        if (Upper(Text[At]) != Word[At])
            return false;
    return At == Length && Word[At] == '\0';
}

}  // namespace

char16_t Cp437ToUnicode(unsigned char Byte)
{
    return Byte < 128 ? static_cast<char16_t>(Byte) : UpperHalf[Byte - 128];
}

bool UnicodeToCp437(char16_t Unit, unsigned char& Byte)
{
    // ASCII units, control characters included, map to themselves; the table holds only the upper
    // half. Byte is left untouched when the result is false.
    if (Unit < 128) {
        Byte = static_cast<unsigned char>(Unit);
        return true;
    }
    for (unsigned I = 0; I < 128; ++I) {
        if (UpperHalf[I] == Unit) {
            Byte = static_cast<unsigned char>(128 + I);
            return true;
        }
    }
    return false;
}

bool IsWindowsDeviceName(const char* Name, size_t Length)
{
    // Windows looks at the part before the first dot, with its trailing blanks dropped.
    size_t Base = 0;
    // For "aux .tar.gz" Base stops at 4, the blank takes it back to 3, and "aux" matches AUX.
    while (Base < Length && Name[Base] != '.')
        ++Base;
    while (Base > 0 && Name[Base - 1] == ' ')
        --Base;
    static constexpr const char* Plain[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* Word : Plain)
        if (SameIgnoringCase(Name, Base, Word))
            return true;
    // The length test comes first so that Name[3] can be read; it also lets "COM10" pass as an
    // ordinary name.
    if (Base != 4 || !(SameIgnoringCase(Name, 3, "COM") || SameIgnoringCase(Name, 3, "LPT")))
        return false;
    unsigned char Digit = static_cast<unsigned char>(Name[3]);
    return (Digit >= '1' && Digit <= '9') || Digit == SuperscriptTwo;
}

bool NameRefusedByWindows(const char* Name, size_t Length)
{
    // The empty name must be caught first, since Name[Length - 1] would read before its start.
    if (Length == 0 || Name[Length - 1] == '.' || Name[Length - 1] == ' ')
        return true;
    for (size_t I = 0; I < Length; ++I) {
        // Where char is signed, bytes from 128 up would be negative and fall under the control
        // character test, refusing every accented name.
        unsigned char C = static_cast<unsigned char>(Name[I]);
        if (C < 32)
            return true;
        switch (C) {
        case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
            return true;
        default:
            break;
        }
    }
    return IsWindowsDeviceName(Name, Length);
}

bool HasWildcard(const char* Name, size_t Length)
{
    for (size_t I = 0; I < Length; ++I)
        if (Name[I] == '*' || Name[I] == '?')
            return true;
    return false;
}

size_t FolderPartLength(const char* Name, size_t Length)
{
    size_t Part = 0;
    // A colon counts only at index 1: "c:x.uue" gives 2, "c:\in\*.uue" gives 6, and "ab:c" gives
    // 0.
    for (size_t I = 0; I < Length; ++I)
        if (Name[I] == '\\' || Name[I] == '/' || (I == 1 && Name[I] == ':'))
            Part = I + 1;
    return Part;
}
