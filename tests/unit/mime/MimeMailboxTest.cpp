// Mail as mailers write it, run through the program: a mailbox in, the console lines, the exit
// status and every file out, in the fast build and the plain one alike. The base64 bodies come
// from the tests' own encoder, written from the format's definition.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Base64TestEncoder.h"
#include "MemoryPlatform.h"
#include "TwinRun.h"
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

std::string Envelope(const std::string& Subject)
{
    return "From sender@example.org Fri Dec 25 10:00:00 2026\nFrom: a@example.org\nTo: b@example.org\n"
           "Subject: " + Subject + "\nMIME-Version: 1.0\n";
}

std::string Attachment(const std::string& Name, const std::string& Bytes)
{
    return "Content-Type: application/octet-stream; name=\"" + Name + "\"\n"
           "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"" + Name + "\"\n\n"
           + Base64Body(Bytes);
}

// A message whose whole body is one base64 attachment.
std::string SingleAttachment(const std::string& Subject, const std::string& Name, const std::string& Bytes)
{
    return Envelope(Subject) + Attachment(Name, Bytes) + "\n";
}

const std::string Greeting = "Content-Type: text/plain; charset=us-ascii\n\nHi,\n\nthe files you asked for.\n\n-- \nA.\n";

using TwinRun::Case;
using TwinRun::RunCases;

TEST(MimeMailbox, BoundariesAndTheEndsOfBodies)
{
    const std::string Photo = Payload(1000, 51), Sheet = Payload(300, 52);
    const std::string Notes = "first line\n--b-\n--bogus\n--b x\nlast line";
    std::vector<Case> Cases;
    // Lines that start like the boundary but are not it belong to the part's body; the close
    // delimiter ends the multipart, whatever text follows it.
    Cases.push_back({"LinesLikeTheBoundary",
                     Envelope("notes") + "Content-Type: multipart/mixed; boundary=\"b\"\n\nThis is a multipart message.\n"
                         "--b\n" + Greeting + "--b\nContent-Type: text/plain; name=\"notes.txt\"\n"
                         "Content-Transfer-Encoding: 7bit\n\n" + Notes + "\n--b\n" + Attachment("photo.jpg", Photo)
                         + "--b--\nThe epilogue, --b-- and all.\n",
                     {" \xFE notes.txt", " \xFE photo.jpg"}, 0, {{"notes.txt", Notes}, {"photo.jpg", Photo}}});
    // A closed multipart ends the message's structure: an article after it without a mailbox's
    // From line, its attachment running to the end of the input, is whole.
    Cases.push_back({"ArticleAfterAClosedMultipart",
                     Envelope("one") + "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\n" + Greeting
                         + "--b\n" + Attachment("photo.jpg", Photo) + "--b--\n\n"
                         "Newsgroups: alt.binaries.test\nSubject: two\nMIME-Version: 1.0\n" + Attachment("sheet.ods", Sheet),
                     {" \xFE photo.jpg", " \xFE sheet.ods"}, 0, {{"photo.jpg", Photo}, {"sheet.ods", Sheet}}});
    // Nested multiparts: the inner one's close delimiter ends only the inner one.
    Cases.push_back({"NestedCloseDelimiters",
                     Envelope("nested") + "Content-Type: multipart/mixed; boundary=\"outer\"\n\n--outer\n"
                         "Content-Type: multipart/alternative; boundary=\"inner\"\n\n--inner\n" + Greeting
                         + "--inner--\n--outer\n" + Attachment("photo.jpg", Photo) + "--outer--\n\n"
                         "Newsgroups: alt.binaries.test\nSubject: two\nMIME-Version: 1.0\n" + Attachment("sheet.ods", Sheet),
                     {" \xFE photo.jpg", " \xFE sheet.ods"}, 0, {{"photo.jpg", Photo}, {"sheet.ods", Sheet}}});
    // Boundaries a mailer made from one counter differ in their last character only: each is
    // its own. The inner multipart left open by its mailer ends at the outer boundary, the
    // outer close delimiter ends the message's structure, and an article after it without a
    // mailbox's From line is read as any other.
    Cases.push_back({"NestedBoundariesDifferingInTheirLastCharacter",
                     Envelope("nested") + "Content-Type: multipart/mixed; boundary=\"=_0001\"\n\n--=_0001\n"
                         "Content-Type: multipart/alternative; boundary=\"=_0002\"\n\n--=_0002\n" + Greeting
                         + "--=_0001\n" + Attachment("photo.jpg", Photo) + "--=_0001--\n\n"
                         "Newsgroups: alt.binaries.test\nSubject: two\nMIME-Version: 1.0\n" + Attachment("sheet.ods", Sheet),
                     {" \xFE photo.jpg", " \xFE sheet.ods"}, 0, {{"photo.jpg", Photo}, {"sheet.ods", Sheet}}});
    // A mailbox's next message ends a message whose multipart was never closed (cut by a
    // mailer) and a 7bit file at the top of a message.
    Cases.push_back({"NextMessageEndsTheLast",
                     Envelope("cut") + "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\n" + Greeting
                         + "\n" + Envelope("notes") + "Content-Type: text/plain; name=\"notes.txt\"\n"
                         "Content-Transfer-Encoding: 7bit\n\nfirst line\nlast line\n\n"
                         + SingleAttachment("photo", "photo.jpg", Photo),
                     {" \xFE notes.txt", " \xFE photo.jpg"}, 0,
                     {{"notes.txt", "first line\nlast line\n"}, {"photo.jpg", Photo}}});
    // The file's name is the disposition's filename, the type's name only without it.
    Cases.push_back({"FilenameBeforeName",
                     Envelope("names") + "Content-Type: application/octet-stream; name=\"PHOTO~1.JPG\"\n"
                         "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"holiday photo.jpg\"\n\n"
                         + Base64Body(Photo) + "\n" + Envelope("name only")
                         + "Content-Type: application/octet-stream; name=\"sheet.ods\"\nContent-Transfer-Encoding: base64\n\n"
                         + Base64Body(Sheet),
                     {" \xFE holiday photo.jpg", " \xFE sheet.ods"}, 0,
                     {{"holiday photo.jpg", Photo}, {"sheet.ods", Sheet}}});
    // A news spool's articles, each from its Subject line, follow one another without a From
    // line: a Subject line ends a base64 body (none holds one) and starts the next article, whose
    // file is whole, even after a piece of a message in parts that gives no id to join it by.
    const std::string Spooled = "Subject: sheet\nNewsgroups: alt.binaries.test\nMIME-Version: 1.0\n" + Attachment("sheet.ods", Sheet);
    Cases.push_back({"SubjectStartsTheNextArticle",
                     "Subject: photo\nNewsgroups: alt.binaries.test\nMIME-Version: 1.0\n" + Attachment("photo.jpg", Photo)
                         + Spooled,
                     {" \xFE photo.jpg", " \xFE sheet.ods"}, 0, {{"photo.jpg", Photo}, {"sheet.ods", Sheet}}});
    const std::string Inner = "MIME-Version: 1.0\n" + Attachment("photo.jpg", Photo);
    const size_t Half = Inner.find('\n', Inner.size() / 2) + 1;
    Cases.push_back({"SubjectEndsAPieceWithoutAnId",
                     Envelope("photo (1/2)") + "Content-Type: message/partial; number=1; total=2\n\n"
                         + Inner.substr(0, Half) + "\n" + Spooled,
                     {" * File is not terminated (photo.jpg)", " \xFE sheet.ods"}, 1,
                     {{"photo.jpg", Photo.substr(0, (Half - Inner.find("\n\n") - 2) / 77 * 57)}, {"sheet.ods", Sheet}}});
    // A multipart that gives no boundary has no parts: its body is text, and an article after it
    // is read as any other.
    Cases.push_back({"MultipartWithoutBoundary",
                     Envelope("broken mailer") + "Content-Type: multipart/mixed\n\nThe mailer lost the boundary.\n\n-- \nA.\n\n"
                         + Spooled,
                     {" \xFE sheet.ods"}, 0, {{"sheet.ods", Sheet}}});
    // A part that is no text and has no name is a file all the same, under a made-up name.
    Cases.push_back({"NamelessAttachment",
                     Envelope("scan") + "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\n" + Greeting
                         + "--b\nContent-Type: application/pdf\nContent-Transfer-Encoding: base64\n\n" + Base64Body(Sheet)
                         + "--b--\n",
                     {" \xFE UNKNOWN.001"}, 0, {{"UNKNOWN.001", Sheet}}});
    // A name of folders only names no file: the data is kept under a made-up name.
    Cases.push_back({"NameOfFoldersOnly",
                     Envelope("folder") + "Content-Type: application/octet-stream; name=\"holiday/\"\n"
                         "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"../photos/\"\n\n"
                         + Base64Body(Photo),
                     {" \xFE UNKNOWN.001"}, 0, {{"UNKNOWN.001", Photo}}});
    RunCases(Cases);
}

// A message in parts whose line is longer than any line the reader keeps has lost bytes: it is
// not joined as whole.
TEST(MimeMailbox, MessageInPartsWithAnOverlongLine)
{
    const std::string Photo = Payload(300, 53);
    auto Parts = [&Photo](const std::string& Filler) {
        const std::string Inner = "MIME-Version: 1.0\nX-Filler: " + Filler + "\n" + Attachment("photo.jpg", Photo);
        // Part 2 holds the last bytes of the attachment, part 1 the rest with the filler.
        const size_t Cut = Inner.size() - 60;
        std::string Box;
        for (int Part = 1; Part <= 2; ++Part)
            Box += Envelope("photo") + "Content-Type: message/partial; id=\"x1@example.org\"; number="
                 + std::to_string(Part) + "; total=2\n\n" + (Part == 1 ? Inner.substr(0, Cut) : Inner.substr(Cut)) + "\n";
        return Box;
    };
    RunCases({{"Whole", Parts(std::string(100, 'f')), {" \xFE photo.jpg"}, 0, {{"photo.jpg", Photo}}}});
    for (bool Plain : {false, true}) {
        SCOPED_TRACE(Plain ? "plain" : "fast");
        MemoryPlatform System;
        System.Files[InputName].Bytes = Parts(std::string(9000, 'f'));
        const char* Arguments[] = {"-l", InputName};
        EXPECT_EQ(RunProgram(System, 2, Arguments, Plain), 1);
        std::vector<std::string> Lines = Report(System);
        // The part is reported under its temporary file's name, as a damaged section is.
        ASSERT_EQ(Lines.size(), 3u);
        EXPECT_EQ(Lines[0].rfind(" * Failed to decode completely ", 0), 0u);
        EXPECT_EQ(Lines[1], " * Section 1 of file x1@example.org (2) is absent");
        EXPECT_EQ(Lines[2], " * Failed to decode completely x1@example.org");
        EXPECT_EQ(System.Files.count("photo.jpg"), 0u);
        EXPECT_TRUE(TempFiles(System).empty());
    }
}

// Where a file's body ends, in mail as mailers and gateways leave it, and lines that start no
// body at all.
TEST(MimeMailbox, WhereBodiesEndAndWhatStartsNone)
{
    const std::string Photo = Payload(1000, 54), Sheet = Payload(300, 55), Tool = Payload(120, 56);
    std::vector<Case> Cases;
    // A mailer cut the message before its multipart closed: the attachment the next message ends
    // may be cut short, and says so.
    Cases.push_back({"MultipartCutByTheNextMessage",
                     Envelope("cut") + "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\n" + Greeting + "--b\n"
                         + Attachment("photo.jpg", Photo) + "\n" + SingleAttachment("sheet", "sheet.ods", Sheet),
                     {" * File is not terminated (photo.jpg)", " \xFE sheet.ods"}, 1,
                     {{"photo.jpg", Photo}, {"sheet.ods", Sheet}}});
    // A line longer than the reader keeps (8 KiB), in an 8bit file: its bytes past the limit are
    // lost, and the file is no success.
    const std::string Long(9000, 'x');
    Cases.push_back({"EightBitLineLongerThanTheReaderKeeps",
                     Envelope("data") + "Content-Type: text/csv; name=\"data.csv\"\nContent-Transfer-Encoding: 8bit\n\n"
                         "first,line\n" + Long + "\nlast,line\n",
                     {" * Failed to decode completely data.csv"}, 1,
                     {{"data.csv", "first,line\n" + Long.substr(0, 8192) + "\nlast,line"}}});
    // A message without a Content-Type is plain text: in base64, the UU file pasted into it is
    // found.
    Cases.push_back({"UuInBase64TextWithoutContentType",
                     Envelope("the tool") + "Content-Transfer-Encoding: base64\n\n"
                         + Base64Body("Here it is:\n\n" + EncodeSingle("tool.bin", Tool) + "\nBye.\n"),
                     {" \xFE tool.bin"}, 0, {{"tool.bin", Tool}}});
    // Fields quoted in a mail's text, a checksum line under them: no body starts at a line as
    // short as that, without padding, and nothing is written.
    Cases.push_back({"QuotedFieldsAndAChecksumLine",
                     Envelope("headers") + "Content-Type: text/plain\n\nThe attachment came with these headers:\n\n"
                         "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
                         "d41d8cd98f00b204e9800998ecf8427e\n\nand nothing else.\n",
                     {}, 1, {}});
    // A piece of a message in parts numbered 0 names no place among the parts: what it holds is
    // only a piece of the message, and its file may be cut short.
    const std::string Inner = "MIME-Version: 1.0\n" + Attachment("photo.jpg", Photo);
    Cases.push_back({"PartNumberedZero",
                     Envelope("photo") + "Content-Type: message/partial; id=\"z1@example.org\"; number=0; total=2\n\n"
                         + Inner + "\n",
                     {" * File is not terminated (photo.jpg)"}, 1, {{"photo.jpg", Photo}}});
    // A text file sent in two parts of a message in parts, split between two of its lines: the
    // empty line a mailbox puts before its next message is no line of the file. (The last line
    // end, before the end of the message, is the message's.)
    const std::string Notes = "first line\nsecond line\n\nthird line after an empty one\nlast line\n";
    const std::string Message = "MIME-Version: 1.0\nContent-Type: text/plain; name=\"notes.txt\"\n"
                                "Content-Transfer-Encoding: 7bit\n\n" + Notes;
    const size_t Split = Message.find("third");
    std::string Parts;
    for (int Part = 1; Part <= 2; ++Part)
        Parts += Envelope("notes") + "Content-Type: message/partial; id=\"n1@example.org\"; number=" + std::to_string(Part)
               + "; total=2\n\n" + (Part == 1 ? Message.substr(0, Split) : Message.substr(Split)) + "\n";
    Cases.push_back({"TextInTwoPartsOfAMessage", Parts, {" \xFE notes.txt"}, 0,
                     {{"notes.txt", Notes.substr(0, Notes.size() - 1)}}});
    RunCases(Cases);
}

}  // namespace
