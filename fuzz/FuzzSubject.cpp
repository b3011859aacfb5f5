// The Subject parser on arbitrary text: a part it reports is in range and names a file whose
// bytes all come from the Subject; the same text with a named designation added at its end
// reports that designation, since the last one counts; the plain search, which tries every
// place, finds what the quick one finds.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "posts/SubjectLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    std::string Text(reinterpret_cast<const char*>(Data), Size);
    SubjectPart Part;
    bool Numbered = ParseSubjectPart(Text, Part, false);
    SubjectPart PlainPart;
    FUZZ_CHECK(ParseSubjectPart(Text, PlainPart, true) == Numbered, Text);
    if (Numbered) {
        FUZZ_CHECK(PlainPart.Part == Part.Part && PlainPart.Total == Part.Total, Text);
        FUZZ_CHECK(PlainPart.Name.View() == Part.Name.View(), Text);
        FUZZ_CHECK(Part.Total >= 2 && Part.Part >= 1 && Part.Part <= Part.Total, Text);
        FUZZ_CHECK(Part.Name.Length > 0, Text);
        for (char C : Part.Name.View())
            FUZZ_CHECK(C == ' ' || Text.find(C) != std::string::npos, Text);
    }
    SubjectPart Added;
    std::string Longer = Text + " file.bin (7/9)";
    FUZZ_CHECK(ParseSubjectPart(Longer, Added, false), Longer);
    FUZZ_CHECK(Added.Part == 7 && Added.Total == 9, Longer);
    return 0;
}
