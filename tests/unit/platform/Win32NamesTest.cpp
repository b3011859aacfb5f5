// The Windows platform's rules for names, which hold no Windows call and run on every system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Win32Names.h"

namespace {

// Code page 437 bytes 128 to 255 as its definition shows them, sixteen glyphs a row; the last
// row ends in a no-break space.
constexpr const char* Cp437Glyphs =
    "ÇüéâäàåçêëèïîìÄÅ"
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    "áíóúñÑªº¿⌐¬½¼¡«»"
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩"
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// The code points of a UTF-8 text.
std::vector<char32_t> CodePoints(const std::string& Text)
{
    // Text must be well-formed UTF-8: continuation bytes are read without checking that they exist
    // or have the right form.
    std::vector<char32_t> Points;
    for (size_t I = 0; I < Text.size();) {
        unsigned char Lead = static_cast<unsigned char>(Text[I]);
        size_t Extra = Lead < 0x80 ? 0 : Lead < 0xE0 ? 1 : Lead < 0xF0 ? 2 : 3;
        // The mask keeps the lead byte's payload: five bits with one extra byte, four with two,
        // three with three. For U+2591, stored as E2 96 91, the lead gives 2, the next byte makes
        // it 0x96 and the last one 0x2591.
        char32_t Point = Extra == 0 ? Lead : Lead & (0x3F >> Extra);
        for (size_t K = 1; K <= Extra; ++K)
            Point = (Point << 6) | (static_cast<unsigned char>(Text[I + K]) & 0x3F);
        Points.push_back(Point);
        I += Extra + 1;
    }
    return Points;
}

TEST(Cp437Names, EveryHighByteIsItsGlyph)
{
    std::vector<char32_t> Glyphs = CodePoints(Cp437Glyphs);
    // Stops the test before the loop can index past the end if a glyph is missing from the table.
    ASSERT_EQ(Glyphs.size(), 128u);
    for (unsigned Byte = 128; Byte < 256; ++Byte) {
        char32_t Want = Glyphs[Byte - 128];
        EXPECT_EQ(static_cast<char32_t>(Cp437ToUnicode(static_cast<unsigned char>(Byte))), Want)
            << "byte " << Byte;
        // Zero lies outside the tested range, so a conversion that reports success without storing
        // a byte is noticed.
        unsigned char Back = 0;
        // Narrowing to 16 bits loses nothing, as these glyphs all lie below U+10000.
        ASSERT_TRUE(UnicodeToCp437(static_cast<char16_t>(Want), Back)) << "byte " << Byte;
        EXPECT_EQ(Back, Byte);
    }
}

TEST(Cp437Names, AsciiStaysAndForeignCharactersHaveNoByte)
{
    // Control bytes below 32 are included: they map to themselves and not to the pictures the code
    // page can display for them.
    for (unsigned Byte = 0; Byte < 128; ++Byte)
        EXPECT_EQ(static_cast<unsigned>(Cp437ToUnicode(static_cast<unsigned char>(Byte))), Byte);
    unsigned char Byte = 0;
    EXPECT_FALSE(UnicodeToCp437(u'\u20AC', Byte));  // euro sign
    EXPECT_FALSE(UnicodeToCp437(u'\u00C0', Byte));  // A with grave: the code page has only some capitals
    // The low byte of U+0100 is zero, so a conversion that merely cut the value to eight bits
    // would wrongly find a byte for it.
    EXPECT_FALSE(UnicodeToCp437(u'\u0100', Byte));
}

// In the table below a device is always refused as well, while a refused name need not be a
// device.
struct NameCase {
    const char* Name;
    bool Device;   // Windows would open it as a device
    bool Refused;  // no file of exactly this name can be made
};

TEST(WindowsNames, DevicesAndChangedNamesAreRefused)
{
    // The part before the first dot decides, in either case and with trailing spaces ignored, so
    // "CON .TXT" is a device and "A.CON" is not. COM and LPT need one digit from 1 to 9 or a
    // superscript: COM0, COM10 and a bare LPT are ordinary names. The literal "\x01" "A" is split
    // because the A would otherwise be read as another hex digit.
    static const NameCase Cases[] = {
        {"con", true, true},
        {"CON.TXT", true, true},
        {"lpt1.zip", true, true},
        {"Aux.", true, true},
        {"nul", true, true},
        {"PRN.tar.gz", true, true},
        {"COM9", true, true},
        {"com1.bin", true, true},
        {"LPT\xFD", true, true},  // LPT with a superscript two
        {"CON .TXT", true, true},
        {"conin$", true, true},
        {"CONOUT$.X", true, true},
        {"console", false, false},
        {"conx.txt", false, false},
        {"COM10", false, false},
        {"COM0", false, false},
        {"LPT", false, false},
        {"XNUL", false, false},
        {"NUL_.TXT", false, false},
        {"A.CON", false, false},
        {"NAME.", false, true},
        {"NAME ", false, true},
        {"A?B", false, true},
        {"A*", false, true},
        {"A<B", false, true},
        {"A>B", false, true},
        {"A|B", false, true},
        {"A\"B", false, true},
        {"A:B", false, true},
        {"\x01" "A", false, true},
        {"CAF\x82.TXT", false, false},
        {"A B.TXT", false, false},
        {".PROFILE", false, false},
    };
    for (const NameCase& Case : Cases) {
        size_t Length = std::string(Case.Name).size();
        EXPECT_EQ(IsWindowsDeviceName(Case.Name, Length), Case.Device) << Case.Name;
        EXPECT_EQ(NameRefusedByWindows(Case.Name, Length), Case.Refused) << Case.Name;
    }
    // An empty name is refused although it holds no forbidden character.
    EXPECT_TRUE(NameRefusedByWindows("", 0));
}

TEST(WindowsNames, WildcardsAndFolderParts)
{
    struct PathCase {
        const char* Name;
        bool Wildcard;
        size_t Folder;
    };
    // Folder counts the characters up to and including the last separator of either kind, so
    // "a\b/c\" gives 6. A colon ends a folder part only after a single drive letter: "x:y" gives 2
    // and "name:x" gives 0.
    static const PathCase Cases[] = {
        {"part*.uue", true, 0},
        {"part?.uue", true, 0},
        {"part1.uue", false, 0},
        {"sub\\part*.uue", true, 4},
        {"sub/part*.uue", true, 4},
        {"a\\b/c\\*.uue", true, 6},
        {"c:*.uue", true, 2},
        {"c:\\news\\*.uue", true, 8},
        {"x:y", false, 2},
        {"name:x", false, 0},
    };
    for (const PathCase& Case : Cases) {
        size_t Length = std::string(Case.Name).size();
        EXPECT_EQ(HasWildcard(Case.Name, Length), Case.Wildcard) << Case.Name;
        EXPECT_EQ(FolderPartLength(Case.Name, Length), Case.Folder) << Case.Name;
    }
}

}  // namespace
