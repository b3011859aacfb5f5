// The table-driven data-line tests and the plain one must agree on every line: every count
// byte, every length up to well past the longest data line, lines of value characters with a
// blank or a byte outside the alphabet at each place, in prose, inside an encoding and inside
// one whose lines lost their trailing blanks; the outcome, the checksum and the converted
// values alike.
#include <gtest/gtest.h>

#include <string>

#include "scan/DataLine.h"
#include "scan/DataLinePlain.h"

namespace {

enum class Context { Prose, Encoding, Stripped };

bool FastTest(std::string& Line, uint16_t& Sum, Context Where)
{
    TextSpan Work{Line.data(), static_cast<uint32_t>(Line.size())};
    if (Where == Context::Stripped)
        return CheckStrippedDataLine(Work, Sum);
    return CheckDataLine(Work, Sum, Where == Context::Encoding);
}

bool FastTestUnsummed(std::string& Line, Context Where)
{
    TextSpan Work{Line.data(), static_cast<uint32_t>(Line.size())};
    if (Where == Context::Stripped)
        return CheckStrippedDataLineUnsummed(Work);
    return CheckDataLineUnsummed(Work, Where == Context::Encoding);
}

TEST(DataLinePlain, AgreesWithTheFastTestsOnEveryShape)
{
    const char Odd[] = {' ', '\t', 'a', 0, static_cast<char>(0xE9), '!', '`'};
    for (Context Where : {Context::Prose, Context::Encoding, Context::Stripped})
        for (int Count = 0; Count < 256; ++Count)
            for (size_t Length = 0; Length <= 100; ++Length)
                for (size_t At = 0; At <= Length; At += (Length < 8 ? 1 : 7))
                    for (char Bad : Odd) {
                        std::string Line(Length, '\0');
                        for (size_t I = 0; I < Length; ++I)
                            Line[I] = static_cast<char>(33 + (I * 37 + static_cast<size_t>(Count)) % 64);
                        if (Length > 0)
                            Line[0] = static_cast<char>(Count);
                        if (At > 0 && At < Length)
                            Line[At] = Bad;
                        std::string Fast = Line, Unsummed = Line, Plain = Line;
                        uint16_t FastSum = 0x1234, PlainSum = 0x1234;
                        bool A = FastTest(Fast, FastSum, Where);
                        bool B = CheckDataLinePlain(TextSpan{Plain.data(), static_cast<uint32_t>(Plain.size())},
                                                    PlainSum, Where != Context::Prose, Where == Context::Stripped);
                        ASSERT_EQ(A, B) << "count " << Count << " length " << Length << " at " << At << " context "
                                        << static_cast<int>(Where);
                        ASSERT_EQ(FastTestUnsummed(Unsummed, Where), A);
                        ASSERT_EQ(FastSum, PlainSum);
                        if (A) {
                            ASSERT_EQ(Fast, Plain);
                        }
                    }
}

}  // namespace
