// -c copies a file that had to wait in an entry of its own (begun in part 1 of a numbered post,
// it might have become that part) to standard output when it is done: a copy that could not be
// read whole is no success.
#include <gtest/gtest.h>

#include <string>

#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

// The in-memory platform with a private folder for -c: its files stay in memory beside the rest.
class PrivatePlatform : public MemoryPlatform {
public:
    int StartTestMode(bool, bool) override { return IoOk; }
};

TEST(StandardOutputCopy, AnEntryThatCannotBeReadWholeIsNoSuccess)
{
    const std::string Bytes = Payload(30000, 42);
    for (bool Fails : {false, true}) {
        SCOPED_TRACE(Fails ? "the read fails" : "the read goes through");
        PrivatePlatform System;
        System.OnOpenRead = [&System, Fails](const std::string& Name) {
            if (Fails && Name.find(".part") != std::string::npos)
                System.ReadFailsAfter[Name] = 10000;
        };
        System.Files[InputName].Bytes = "Subject: data.bin (1/2)\n\n" + EncodeSingle("data.bin", Bytes) + "\n-- \nme\n";
        const char* Arguments[] = {"-c", InputName};
        int Exit = RunProgram(System, 2, Arguments);
        if (!Fails) {
            EXPECT_EQ(Exit, 0);
            EXPECT_TRUE(SameBytes(System.StandardOutput, Bytes));
            continue;
        }
        EXPECT_EQ(Exit, 1);
        EXPECT_LE(System.StandardOutput.size(), 10000u);
        EXPECT_EQ(Report(System), (std::vector<std::string>{" * Failed to decode completely DATA.BIN"}));
    }
}

}  // namespace
