// With names kept whole (-l), a name of up to the system's 255 bytes survives its header
// lines, which then run past 255 characters: the section header and the begin line must agree
// on it, and the two sections join into one file of that name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

TEST(LongNames, HeaderLinesPast255CharactersKeepTheName)
{
    for (size_t Length : {232u, 233u, 245u, 255u})
        for (bool Plain : {false, true}) {
            std::string Name = std::string(Length - 4, 'n') + ".bin";
            std::string Bytes = Payload(45 * 4, 21);
            std::vector<Section> Sections = MakeSections(Name, Bytes, 2);
            MemoryPlatform System;
            System.Files["IN.UUE"].Bytes = InOrder(Sections, {2, 1});
            const char* Arguments[] = {"-l", "-q", "IN.UUE"};
            EXPECT_EQ(RunProgram(System, 3, Arguments, Plain), 0) << Length << "\n" << System.ConsoleText();
            ASSERT_EQ(System.Files.count(Name), 1u) << Length;
            EXPECT_EQ(System.Files[Name].Bytes, Bytes);
            EXPECT_EQ(System.Files.size(), 2u) << Length;
        }
}

}  // namespace
