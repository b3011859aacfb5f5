// Mail saved one message per file (a Maildir, a folder of .eml files): each input starts a
// message afresh, whatever the one before it left open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base64TestEncoder.h"
#include "MemoryPlatform.h"
#include "UuTestInput.h"
#include "app/RunDecoder.h"

namespace {

using namespace UuTest;

std::string Base64Body(const std::string& Bytes)
{
    std::string Text = EncodeBase64(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
    std::string Lines;
    for (size_t At = 0; At < Text.size(); At += 76)
        Lines += Text.substr(At, 76) + "\n";
    return Lines;
}

std::string Attachment(const std::string& Name, const std::string& Bytes)
{
    return "Content-Type: application/octet-stream; name=\"" + Name + "\"\nContent-Transfer-Encoding: base64\n\n"
         + Base64Body(Bytes);
}

// The first message was cut inside its multipart (a download that stopped): its attachment is
// cut short, and the next file's message, whose whole body is an attachment, is whole.
TEST(MimeInputs, EachFileIsAMessageOfItsOwn)
{
    const std::string Sheet = Payload(3000, 61), Photo = Payload(500, 62);
    const std::string Headers = "From: a@example.org\nTo: b@example.org\nMIME-Version: 1.0\n";
    const std::string Sheets = Base64Body(Sheet);
    const std::string First = Headers + "Subject: the sheet\nContent-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
                            "Content-Type: text/plain\n\nThe sheet.\n--b\n"
                            "Content-Type: application/octet-stream; name=\"sheet.ods\"\nContent-Transfer-Encoding: base64\n\n"
                            + Sheets.substr(0, 77 * 20);
    const std::string Second = Headers + "Subject: the photo\n" + Attachment("photo.jpg", Photo);
    for (bool Plain : {false, true}) {
        SCOPED_TRACE(Plain ? "plain" : "fast");
        MemoryPlatform System;
        System.Files["1.eml"].Bytes = First;
        System.Files["2.eml"].Bytes = Second;
        const char* Arguments[] = {"-l", "1.eml", "2.eml"};
        EXPECT_EQ(RunProgram(System, 3, Arguments, Plain), 1);
        EXPECT_EQ(Report(System), (std::vector<std::string>{" * File is not terminated (sheet.ods)", " \xFE photo.jpg"}));
        EXPECT_TRUE(SameBytes(System.Files["sheet.ods"].Bytes, Sheet.substr(0, 57 * 20)));
        EXPECT_TRUE(SameBytes(System.Files["photo.jpg"].Bytes, Photo));
    }
}

}  // namespace
