// Files the run writes and then reads back (the finished output copied to standard output by
// -c from its private folder, where a file begun in part 1 of a numbered post waits: any other
// single-part file goes straight out; the joined message of a message in parts) are read only while
// they are the files the run wrote: one put under the name meanwhile (a hard link to another
// file) is neither copied nor decoded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base64TestEncoder.h"
#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

const std::string Secret = EncodeSingle("secret.txt", "somebody else's words\n");

// Puts another file under Name, as a rename or a link would.
void PutOtherFile(MemoryPlatform& System, const std::string& Name)
{
    System.Files[Name] = MemoryPlatform::File{};
    System.Files[Name].Bytes = Secret;
}

// The in-memory platform with a private folder for -c: its files stay in memory beside the rest.
class PrivatePlatform : public MemoryPlatform {
public:
    int StartTestMode(bool, bool) override { return IoOk; }
};

TEST(ReadBackIdentity, CopyToStandardOutputReadsOnlyItsOwnEntry)
{
    const std::string Bytes = Payload(3000, 41);
    for (bool Swap : {false, true}) {
        SCOPED_TRACE(Swap ? "swapped" : "left alone");
        PrivatePlatform System;
        System.OnOpenRead = [&System, Swap](const std::string& Name) {
            if (Swap && Name.find(".part") != std::string::npos)
                PutOtherFile(System, Name);
        };
        // Part 1 of a numbered post: it may turn into that part, so it waits in an entry.
        System.Files[InputName].Bytes = "Subject: data.bin (1/2)\n\n" + EncodeSingle("data.bin", Bytes) + "\n-- \nme\n";
        const char* Arguments[] = {"-c", InputName};
        int Exit = RunProgram(System, 2, Arguments);
        if (!Swap) {
            EXPECT_EQ(Exit, 0);
            EXPECT_TRUE(SameBytes(System.StandardOutput, Bytes));
            continue;
        }
        EXPECT_EQ(Exit, 1);
        EXPECT_EQ(System.StandardOutput.find("somebody"), std::string::npos);
        EXPECT_EQ(System.StandardOutput.find("begin 644"), std::string::npos);
        EXPECT_TRUE(HasLineStartingWith(Report(System), " * Failed to decode completely "));
        EXPECT_FALSE(HasSuccessLine(Report(System)));
    }
}

// A message sent in two parts whose joined text carries a base64 attachment.
std::string PartialMail(const std::string& Attachment)
{
    std::vector<uint8_t> Raw(Attachment.begin(), Attachment.end());
    const std::string Inner = "MIME-Version: 1.0\nContent-Type: application/octet-stream; name=\"photo.jpg\"\n"
                              "Content-Transfer-Encoding: base64\n\n" + EncodeBase64(Raw) + "\n";
    const size_t Cut = Inner.size() / 2;
    const std::string Pieces[] = {Inner.substr(0, Cut), Inner.substr(Cut)};
    std::string Box;
    for (int Part = 1; Part <= 2; ++Part)
        Box += "From a@example.org Fri Dec 25 10:00:00 2026\nFrom: a@example.org\nSubject: photo\n"
               "MIME-Version: 1.0\nContent-Type: message/partial; id=\"x1@example.org\"; number="
               + std::to_string(Part) + "; total=2\n\n" + Pieces[Part - 1] + "\n";
    return Box;
}

TEST(ReadBackIdentity, JoinedMessageReadOnlyWhileItIsTheJoinsOwn)
{
    const std::string Photo = Payload(700, 42);
    for (bool Swap : {false, true}) {
        SCOPED_TRACE(Swap ? "swapped" : "left alone");
        MemoryPlatform System;
        // The joined message is the last temporary file made; it is swapped when it is opened
        // to be read.
        auto Last = std::make_shared<std::string>();
        System.OnCreate = [Last](const std::string& Name) {
            if (IsTempName(Name))
                *Last = Name;
        };
        System.OnOpenRead = [&System, Swap, Last](const std::string& Name) {
            if (Swap && Name == *Last)
                PutOtherFile(System, Name);
        };
        System.Files[InputName].Bytes = PartialMail(Photo);
        const char* Arguments[] = {"-l", InputName};
        int Exit = RunProgram(System, 2, Arguments);
        EXPECT_EQ(System.Files.count("secret.txt"), 0u);
        if (!Swap) {
            EXPECT_EQ(Report(System), (std::vector<std::string>{" \xFE photo.jpg"}));
            EXPECT_EQ(Exit, 0);
            EXPECT_TRUE(SameBytes(System.Files["photo.jpg"].Bytes, Photo));
            EXPECT_TRUE(TempFiles(System).empty());
            continue;
        }
        EXPECT_EQ(Report(System), (std::vector<std::string>{" * Internal error opening TMP file"}));
        EXPECT_EQ(Exit, 1);
        EXPECT_EQ(System.Files.count("photo.jpg"), 0u);
        // What was put there is not the run's to delete.
        ASSERT_TRUE(System.Files.count(*Last));
        EXPECT_EQ(System.Files[*Last].Bytes, Secret);
    }
}

}  // namespace
