// The Subject parser on arbitrary text: a part it reports is in range and names a file whose
// bytes all come from the Subject; the same text with a named designation added at its end
// reports that designation, since the last one counts.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "posts/SubjectLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    std::string Text(reinterpret_cast<const char*>(Data), Size);
    SubjectPart Part;
    if (ParseSubjectPart(Text, Part)) {
        FUZZ_CHECK(Part.Total >= 2 && Part.Part >= 1 && Part.Part <= Part.Total, Text);
        FUZZ_CHECK(Part.Name.Length > 0, Text);
        for (char C : Part.Name.View())
            FUZZ_CHECK(C == ' ' || Text.find(C) != std::string::npos, Text);
    }
    SubjectPart Added;
    std::string Longer = Text + " file.bin (7/9)";
    FUZZ_CHECK(ParseSubjectPart(Longer, Added), Longer);
    FUZZ_CHECK(Added.Part == 7 && Added.Total == 9, Longer);
    return 0;
}
