// -c: a file that had to wait in an entry of its own (begun in part 1 of a numbered post, it
// might have become that part) is copied to standard output when it is done, and a copy that
// could not be read whole is no success; a name that the folder could not take (an input's)
// is still the file's name, since nothing is written there.
#include <gtest/gtest.h>

#include <string>

#include "Base64TestEncoder.h"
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

TEST(StandardOutputCopy, ANameTheFolderCouldNotTakeIsKept)
{
    const std::string Bytes = Payload(300, 43);
    const std::string Text = EncodeBase64(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
    PrivatePlatform System;
    System.Files[InputName].Bytes = "From a Fri Dec 25 10:00:00 2026\nSubject: the input again\nMIME-Version: 1.0\n"
                                    "Content-Type: application/octet-stream; name=\"in.uue\"\n"
                                    "Content-Transfer-Encoding: base64\n\n" + Text + "\n";
    const char* Arguments[] = {"-c", InputName};
    EXPECT_EQ(RunProgram(System, 2, Arguments), 0);
    EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE in       uue"}));
    EXPECT_TRUE(SameBytes(System.StandardOutput, Bytes));
}

}  // namespace
