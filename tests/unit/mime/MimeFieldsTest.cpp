/*
 * Table-driven checks of the MIME header parsers: transfer encodings, Content-Type,
 * Content-Disposition, encoded words and the splitting of header lines. Each test holds rows of a
 * header value and the expected outcome, runs the parser on one row at a time and compares what it
 * returned or wrote into its output object. The tests share only the helper that builds long
 * inputs, so they can run in any order. Names are expected as UTF-8 whatever charset the header
 * used, so the accented literals here match only if this source is saved and compiled as UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "mime/MimeFields.h"
#include "text/TextOps.h"

namespace {

// Count is a number of copies, not of bytes: Repeat("é", 127) holds 254 bytes, since "é" takes two
// in UTF-8. The capacity rows below depend on that difference. A Count of zero or less skips the
// loop and gives an empty string.
std::string Repeat(const std::string& Text, int Count)
{
    std::string Out;
    for (int I = 0; I < Count; ++I)
        Out += Text;
    return Out;
}

// Matching ignores case, leading blanks, comments in parentheses and a trailing semicolon. The
// token itself must match as a whole, so "base-64" is Unknown. An unclosed comment runs to the end
// of the value and swallows the "base64" inside it. An empty value also gives Unknown rather than
// SevenBit, so a caller has to pick its own default for a missing field.
TEST(MimeFields, TransferEncodings)
{
    struct Case {
        const char* Value;
        TransferEncoding Expected;
    } Cases[] = {
        {"7bit", TransferEncoding::SevenBit},
        {"8BIT", TransferEncoding::EightBit},
        {"Binary", TransferEncoding::Binary},
        {"base64", TransferEncoding::Base64},
        {"  BASE64 (as sent by some mailer)", TransferEncoding::Base64},
        {"(encoded) Base64", TransferEncoding::Base64},
        {"base64;", TransferEncoding::Base64},
        {"quoted-printable", TransferEncoding::QuotedPrintable},
        {"Quoted-Printable", TransferEncoding::QuotedPrintable},
        {"x-uuencode", TransferEncoding::Unknown},
        {"base-64", TransferEncoding::Unknown},
        {"", TransferEncoding::Unknown},
        {"(only a comment)", TransferEncoding::Unknown},
        {"(unclosed comment base64", TransferEncoding::Unknown},
    };
    // The loop variable hides the struct of the same name from here to the end of the loop body.
    // The type in this declaration is still found because it is looked up before the variable
    // comes into scope.
    for (const Case& Case : Cases) {
        // The value is attached to failures inside this scope. EXPECT_EQ does not stop the loop,
        // so without the trace a failure would not tell which row it belongs to.
        SCOPED_TRACE(Case.Value);
        EXPECT_EQ(ParseTransferEncoding(Case.Value), Case.Expected);
    }
}

// Type, subtype and charset are expected in lower case, while boundary and name keep the case they
// were sent in, because a boundary is compared byte for byte with the body. When the type or
// subtype is absent or malformed, the result is text/plain and the parameters are ignored:
// "application; name=x.bin" leaves the name empty. An overlong boundary, by contrast, empties only
// the boundary and keeps multipart/mixed.
TEST(MimeFields, ContentTypes)
{
    // Seven copies of ten digits make 70 characters, the longest boundary that is accepted. The
    // row that appends "x" has 71 and must give an empty boundary.
    std::string Boundary70 = Repeat("0123456789", 7);
    // Seventy one-letter sections, name*0 to name*69, go six past the limit of 64, so the row
    // using them shows that the surplus is dropped while the sections before it are kept.
    std::string Sections;
    for (int I = 0; I < 70; ++I)
        Sections += "; name*" + std::to_string(I) + "=" + static_cast<char>('a' + I % 26);
    // What must remain of those seventy sections: indexes 0 to 63, which is the alphabet twice (52
    // letters) and then "a" to "l" (12 letters). The letter formula has to stay the same as in the
    // loop above, or the row compares unrelated text.
    std::string First64;
    for (int I = 0; I < 64; ++I)
        First64 += static_cast<char>('a' + I % 26);
    // Value, Boundary and Name are std::string because some rows build them at run time from the
    // strings above. The remaining columns are plain literals. An empty expected string means that
    // the parser must leave that field empty, so each row also checks that no parameter ends up in
    // the wrong field.
    struct Case {
        std::string Value;
        const char* Type;
        const char* Subtype;
        std::string Boundary;
        std::string Name;
        const char* Charset;
    } Cases[] = {
        // RFC 2045 5.1: the two forms are equivalent, the comment is no part of the value.
        {"text/plain; charset=us-ascii (Plain text)", "text", "plain", "", "", "us-ascii"},
        {"text/plain; charset=\"us-ascii\"", "text", "plain", "", "", "us-ascii"},
        {"TEXT/PLAIN; CHARSET=US-ASCII", "text", "plain", "", "", "us-ascii"},
        // RFC 2046 5.1.1's boundaries.
        {"multipart/mixed; boundary=gc0p4Jq0M2Yt08j34c0p", "multipart", "mixed", "gc0p4Jq0M2Yt08j34c0p", "", ""},
        {"multipart/mixed; boundary=\"simple boundary\"", "multipart", "mixed", "simple boundary", "", ""},
        {"multipart/mixed; boundary=\"" + Boundary70 + "\"", "multipart", "mixed", Boundary70, "", ""},
        // A longer boundary is refused: cut, it would match lines that are no delimiters.
        {"multipart/mixed; boundary=\"" + Boundary70 + "x\"", "multipart", "mixed", "", "", ""},
        // Absent or not understood: RFC 2045 5.2's default, and no parameter read.
        {"", "text", "plain", "", "", ""},
        {"application; name=x.bin", "text", "plain", "", "", ""},
        {"/octet-stream; name=x.bin", "text", "plain", "", "", ""},
        {"application/; name=x.bin", "text", "plain", "", "", ""},
        {"\"application/octet-stream\"", "text", "plain", "", "", ""},
        {"(a) Application (b) / (c) PDF (d) ; (e) name (f) = (g) x.pdf (h)", "application", "pdf", "", "x.pdf", ""},
        {"application/octet-stream; NAME=\"a \\\"quoted\\\" \\\\ name.bin\"", "application", "octet-stream", "",
         "a \"quoted\" \\ name.bin", ""},
        {"application/pdf; Charset=UTF-8; Name=\"a.pdf\"; boundary=b", "application", "pdf", "b", "a.pdf", "utf-8"},
        {"application/pdf; xname=\"no.pdf\"; name_=\"no.pdf\"", "application", "pdf", "", "", ""},
        // A ";" or a quote in a quoted string is text, a comment inside one is text too.
        {"application/pdf; name=\"a;b (c).pdf\"; charset=x", "application", "pdf", "", "a;b (c).pdf", "x"},
        // Junk between parameters is passed over.
        {"application/pdf; ;; junk; =x; name=\"a.pdf\" trailing; charset=x", "application", "pdf", "", "a.pdf", "x"},
        {"application/pdf; name=\"unclosed", "application", "pdf", "", "unclosed", ""},
        {"application/pdf; name=\"a.pdf\" charset=x", "application", "pdf", "", "a.pdf", "x"},
        // RFC 2231 3's example (its URL parameter named "name" here).
        {"message/external-body; access-type=URL; name*0=\"ftp://\"; "
         "name*1=\"cs.utk.edu/pub/moore/bulk-mailer/bulk-mailer.tar\"",
         "message", "external-body", "", "ftp://cs.utk.edu/pub/moore/bulk-mailer/bulk-mailer.tar", ""},
        // RFC 2231 4's example (title named "name").
        {"application/x-stuff; name*=us-ascii'en-us'This%20is%20%2A%2A%2Afun%2A%2A%2A", "application", "x-stuff",
         "", "This is ***fun***", ""},
        // RFC 2231 4.1's example as printed there, without its semicolons, encoded and plain
        // sections mixed.
        {"application/x-stuff name*0*=us-ascii'en'This%20is%20even%20more%20 name*1*=%2A%2A%2Afun%2A%2A%2A%20 "
         "name*2=\"isn't it!\"",
         "application", "x-stuff", "", "This is even more ***fun*** isn't it!", ""},
        // The same sections out of order, with their semicolons.
        {"application/x-stuff; name*2=\"isn't it!\"; name*1*=%2A%2A%2Afun%2A%2A%2A%20; "
         "name*0*=us-ascii'en'This%20is%20even%20more%20",
         "application", "x-stuff", "", "This is even more ***fun*** isn't it!", ""},
        // The RFC 2231 form wins over the plain one sent beside it, in either order.
        {"application/pdf; name=\"fallback.pdf\"; name*=utf-8''real%20%C3%A9.pdf", "application", "pdf", "",
         "real é.pdf", ""},
        {"application/pdf; name*=utf-8''real%20%C3%A9.pdf; name=\"fallback.pdf\"", "application", "pdf", "",
         "real é.pdf", ""},
        {"application/pdf; name*=\"utf-8''quoted%20%C3%A9.pdf\"", "application", "pdf", "", "quoted é.pdf", ""},
        {"application/pdf; name*=utf-8'broken%zz%4", "application", "pdf", "", "utf-8'broken%zz%4", ""},
        {"application/pdf; name*=''%41%42", "application", "pdf", "", "AB", ""},
        // Sections up to the first one missing; 64 at most; no leading zeros.
        {"application/pdf; name*0=a; name*2=c", "application", "pdf", "", "a", ""},
        {"application/pdf; name*1=b; name=\"plain.pdf\"", "application", "pdf", "", "plain.pdf", ""},
        {"application/pdf; name*0=a; name*01=b; name*1=c", "application", "pdf", "", "ac", ""},
        {"application/pdf" + Sections, "application", "pdf", "", First64, ""},
        // Charsets of RFC 2231 values.
        {"application/pdf; name*=iso-8859-1''Fu%DFball.txt", "application", "pdf", "", "Fußball.txt", ""},
        {"application/pdf; name*=koi8-r''%F0%D2%C9.txt", "application", "pdf", "", "___.txt", ""},
        // Encoded words in a plain name, quoted or not (Python: email.header.Header(
        // "naïve résumé.pdf", "utf-8").encode()).
        {"application/pdf; name=\"=?utf-8?b?bmHDr3ZlIHLDqXN1bcOpLnBkZg==?=\"", "application", "pdf", "",
         "naïve résumé.pdf", ""},
        {"application/pdf; name==?utf-8?b?bmHDr3ZlIHLDqXN1bcOpLnBkZg==?=", "application", "pdf", "",
         "naïve résumé.pdf", ""},
        // ...and a name left unquoted with blanks in it.
        {"application/pdf; name=my file.pdf ; charset=x", "application", "pdf", "", "my file.pdf", "x"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Value);
        // Declared inside the loop so that each row starts with a new object. One object shared by
        // the rows could let a name or charset left by an earlier row hide a field that the parser
        // failed to set.
        ContentType Out;
        ParseContentType(Case.Value, Out);
        EXPECT_EQ(Out.Type.View(), Case.Type);
        EXPECT_EQ(Out.Subtype.View(), Case.Subtype);
        EXPECT_EQ(Out.Boundary.View(), Case.Boundary);
        EXPECT_EQ(Out.Name.View(), Case.Name);
        EXPECT_EQ(Out.Charset.View(), Case.Charset);
    }
}

// The number and the total each have their own presence flag, because a total may be left out, as
// in the second row. Numbers must be all digits and fit 32 bits: 4294967295 is accepted, while
// 4294967296 counts as absent instead of wrapping to 0, and "2x" counts as absent instead of being
// read as 2. A rejected number leaves the id intact.
TEST(MimeFields, MessagePartial)
{
    struct Case {
        const char* Value;
        const char* Id;
        bool HasNumber;
        // Means something only when HasNumber is true. The zeros in the other rows are fillers and
        // are not compared.
        uint32_t Number;
        bool HasTotal;
        uint32_t Total;
    } Cases[] = {
        // RFC 2046 5.2.2's two forms of part 2 of 3, and its fragmentation example.
        {"Message/Partial; number=2; total=3; id=\"oc=jpbe0M2Yt4s@thumper.bellcore.com\"",
         "oc=jpbe0M2Yt4s@thumper.bellcore.com", true, 2, true, 3},
        {"Message/Partial; id=\"oc=jpbe0M2Yt4s@thumper.bellcore.com\"; number=2",
         "oc=jpbe0M2Yt4s@thumper.bellcore.com", true, 2, false, 0},
        {"message/partial; id=\"ABC@host.com\"; number=1; total=2", "ABC@host.com", true, 1, true, 2},
        {"message/partial; id=x; number=4294967295; total=\"4294967295\"", "x", true, 4294967295u, true,
         4294967295u},
        {"message/partial; id=x; number=4294967296; total=2x", "x", false, 0, false, 0},
        {"message/partial; id=x; number=; total=-1", "x", false, 0, false, 0},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Value);
        ContentType Out;
        ParseContentType(Case.Value, Out);
        EXPECT_EQ(Out.Type.View(), "message");
        EXPECT_EQ(Out.Subtype.View(), "partial");
        EXPECT_EQ(Out.PartialId.View(), Case.Id);
        EXPECT_EQ(Out.HasNumber, Case.HasNumber);
        // When the flag is false, the test makes no demand on the number itself. Callers must
        // therefore look at HasNumber before they use PartialNumber, and likewise at HasTotal
        // before PartialTotal.
        if (Case.HasNumber) {
            EXPECT_EQ(Out.PartialNumber, Case.Number);
        }
        EXPECT_EQ(Out.HasTotal, Case.HasTotal);
        if (Case.HasTotal) {
            EXPECT_EQ(Out.PartialTotal, Case.Total);
        }
    }
}

// An unknown disposition type counts as an attachment, but a missing one sets neither flag. Unlike
// Content-Type, a value without a type still has its parameters read, so filename="alone.txt" on
// its own gives a name. Sections are put together by their number and not by their place in the
// header, which the row in reverse order shows.
TEST(MimeFields, ContentDispositions)
{
    struct Case {
        const char* Value;
        // Attachment and Inline are separate columns because there are three outcomes: one of them
        // set, the other set, or neither when no type was given. No row expects both.
        bool Attachment;
        bool Inline;
        const char* FileName;
    } Cases[] = {
        // RFC 2183 2's examples.
        {"inline", false, true, ""},
        {"attachment; filename=genome.jpeg; modification-date=\"Wed, 12 Feb 1997 16:29:51 -0500\"", true, false,
         "genome.jpeg"},
        {"INLINE; FILENAME=\"x.txt\"", false, true, "x.txt"},
        // RFC 2183 2.8: a type not known is an attachment.
        {"form-data; name=\"field\"", true, false, ""},
        {"filename=\"alone.txt\"", false, false, "alone.txt"},
        {"", false, false, ""},
        {"attachment; filename=\"\"", true, false, ""},
        {"attachment; filename=my file.pdf", true, false, "my file.pdf"},
        {"attachment; filename=\"=?iso-8859-1?q?Gr=FC=DFe_aus_K=F6ln=2Edoc?=\"", true, false,
         "Grüße aus Köln.doc"},
        // Python 3.11: EmailMessage().add_attachment(b"x", maintype="application",
        // subtype="pdf", filename="naïve résumé.pdf"), folding undone.
        {"attachment; filename*=utf-8''na%C3%AFve%20r%C3%A9sum%C3%A9.pdf", true, false, "naïve résumé.pdf"},
        // Python 3.11: the same with filename="Ünïcödé Überlänge " * 6 + ".txt".
        {"attachment; filename*0*=utf-8''%C3%9Cn%C3%AFc%C3%B6d%C3%A9%20%C3%9Cberl%C3%A4nge%20; "
         "filename*1*=%C3%9Cn%C3%AFc%C3%B6d%C3%A9%20%C3%9Cberl%C3%A4nge%20%C3%9Cn; "
         "filename*2*=%C3%AFc%C3%B6d%C3%A9%20%C3%9Cberl%C3%A4nge%20%C3%9Cn%C3%AFc; "
         "filename*3*=%C3%B6d%C3%A9%20%C3%9Cberl%C3%A4nge%20%C3%9Cn%C3%AFc%C3%B6d; "
         "filename*4*=%C3%A9%20%C3%9Cberl%C3%A4nge%20%C3%9Cn%C3%AFc%C3%B6d%C3%A9%20; "
         "filename*5*=%C3%9Cberl%C3%A4nge%20.txt",
         true, false,
         "Ünïcödé Überlänge Ünïcödé Überlänge Ünïcödé Überlänge Ünïcödé Überlänge Ünïcödé Überlänge "
         "Ünïcödé Überlänge .txt"},
        // Python 3.11: the same with a long ASCII name, its sections given in reverse.
        {"attachment; filename*1*=%20goes%20on%20and%20on%20and%20on%20beyond%20the%20line.tar.gz; "
         "filename*0*=us-ascii''a%20very%20long%20plain%20ascii%20file%20name%20that",
         true, false, "a very long plain ascii file name that goes on and on and on beyond the line.tar.gz"},
        // Python 3.11: MIMEBase(...).add_header("Content-Disposition", "attachment",
        // filename=("iso-8859-1", "", "Fußball.txt")).
        {"attachment; filename*=iso-8859-1''Fu%DFball.txt", true, false, "Fußball.txt"},
        // Python 3.11: email.header.Header("日本語のファイル名がとても長い場合の例です.xlsx",
        // "utf-8").encode(), two words, in a quoted filename.
        {"attachment; filename=\"=?utf-8?b?5pel5pys6Kqe44Gu44OV44Kh44Kk44Or5ZCN44GM44Go44Gm44KC6ZW344GE5aC0?= "
         "=?utf-8?b?5ZCI44Gu5L6L44Gn44GZLnhsc3g=?=\"",
         true, false, "日本語のファイル名がとても長い場合の例です.xlsx"},
        // Python 3.11: email.header.Header("€uro Préis.txt", "iso-8859-15").encode().
        {"attachment; filename=\"=?iso-8859-15?q?=A4uro_Pr=E9is=2Etxt?=\"", true, false, "€uro Préis.txt"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Value);
        ContentDisposition Out;
        ParseContentDisposition(Case.Value, Out);
        EXPECT_EQ(Out.Attachment, Case.Attachment);
        EXPECT_EQ(Out.Inline, Case.Inline);
        EXPECT_EQ(Out.FileName.View(), Case.FileName);
        // The expected flag is derived from the expected name: an empty string has the terminating
        // zero as its first character. This makes filename="" count as having no file name, the
        // same as when the parameter is absent.
        EXPECT_EQ(Out.HasFileName, Case.FileName[0] != 0);
    }
}

// Blanks between two neighbouring encoded words vanish, while blanks next to plain text stay: "a"
// and "b" as two words give "ab", but a word followed by plain " b" gives "a b". Text that does
// not form a complete encoded word comes out unchanged. Bytes of one character may be spread over
// two words, C3 in the first and AF in the second giving "ï", so a word cannot be checked as UTF-8
// on its own. Words with different charsets are each converted by their own: byte A4 is "€" in
// iso-8859-15 and "¤" in iso-8859-1.
TEST(MimeFields, EncodedWords)
{
    struct Case {
        const char* Value;
        const char* Expected;
    } Cases[] = {
        // RFC 2047 8's examples.
        {"=?US-ASCII?Q?Keith_Moore?= <moore@cs.utk.edu>", "Keith Moore <moore@cs.utk.edu>"},
        {"=?ISO-8859-1?Q?Keld_J=F8rn_Simonsen?= <keld@dkuug.dk>", "Keld Jørn Simonsen <keld@dkuug.dk>"},
        {"=?ISO-8859-1?Q?Andr=E9?= Pirard <PIRARD@vm1.ulg.ac.be>", "André Pirard <PIRARD@vm1.ulg.ac.be>"},
        {"=?ISO-8859-1?B?SWYgeW91IGNhbiByZWFkIHRoaXMgeW8=?=\t=?ISO-8859-2?B?dSB1bmRlcnN0YW5kIHRoZSBleGFtcGxlLg==?=",
         "If you can read this you understand the example."},
        {"=?ISO-8859-1?Q?Olle_J=E4rnefors?= <ojarnef@admin.kth.se>", "Olle Järnefors <ojarnef@admin.kth.se>"},
        // Hebrew in a charset without a table: each byte above 127 becomes "_".
        {"Nathaniel Borenstein <nsb@thumper.bellcore.com> (=?iso-8859-8?b?7eXs+SDv4SDp7Oj08A==?=)",
         "Nathaniel Borenstein <nsb@thumper.bellcore.com> (____ __ _____)"},
        {"(=?ISO-8859-1?Q?a?=)", "(a)"},
        {"(=?ISO-8859-1?Q?a?= b)", "(a b)"},
        {"(=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=)", "(ab)"},
        {"(=?ISO-8859-1?Q?a?=  =?ISO-8859-1?Q?b?=)", "(ab)"},
        {"(=?ISO-8859-1?Q?a?=\t    =?ISO-8859-1?Q?b?=)", "(ab)"},
        {"(=?ISO-8859-1?Q?a_b?=)", "(a b)"},
        {"(=?ISO-8859-1?Q?a?= =?ISO-8859-2?Q?_b?=)", "(a b)"},
        // RFC 2231 5: a language after the charset.
        {"=?US-ASCII*EN?Q?Keith_Moore?=", "Keith Moore"},
        // Blanks stay between a word and plain text, and between plain words.
        {"=?us-ascii?q?a?= b  =?us-ascii?q?c?=", "a b  c"},
        {"=?us-ascii?q?x?==?us-ascii?q?y?=", "xy"},
        // Not encoded words: they stay as they are.
        {"=?utf-8?x?abc?=", "=?utf-8?x?abc?="},
        {"=?utf-8?q?abc", "=?utf-8?q?abc"},
        {"=??q?abc?=", "=??q?abc?="},
        {"=?ut f-8?q?abc?=", "=?ut f-8?q?abc?="},
        {"=?utf-8?q", "=?utf-8?q"},
        {"a=?b", "a=?b"},
        {"=", "="},
        // Lenient decoding: no padding, lower case, a stray "=" in Q, blanks in Q.
        {"=?utf-8?b?YWJj?=", "abc"},
        {"=?UTF-8?B?YWI?=", "ab"},
        {"=?utf-8?q?100=25_=zz=4?=", "100% =zz=4"},
        {"=?utf-8?q?a b?=", "a b"},
        // A character split between two words is joined again.
        {"=?utf-8?q?=C3?= =?utf-8?q?=AF?=", "ï"},
        {"=?utf-8?b?w5xuww==?= =?utf-8?b?rw==?=", "Ünï"},
        // Windows-1252 and Latin-9 have their own tables.
        {"=?windows-1252?q?=93quoted=94_=80?=", "“quoted” €"},
        {"=?iso-8859-15?q?=A4?= =?iso-8859-1?q?=A4?=", "€¤"},
        // 8-bit bytes outside encoded words are passed on.
        {"caf\xC3\xA9 =?utf-8?q?=C3=A9?=", "café é"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Value);
        NameText Out;
        DecodeEncodedWords(Case.Value, Out);
        EXPECT_EQ(Out.View(), Case.Expected);
    }
}

// A name longer than its 255 bytes ends at the last whole character, and nothing after the
// first character that did not fit is written.
TEST(MimeFields, NamesEndAtACharacterWithinCapacity)
{
    // Name labels the row in a failure message, since the values here are too long to be of use
    // there. For the expected lengths, take 255 bytes and divide by the size of a character:
    // two-byte "é" fits 127 times (254 bytes), or 127 times after an "a" (255 exactly), and
    // three-byte "€" fits 85 times. After an "a", 84 of them reach 253 bytes. The next needs three
    // and only two are left, so the name ends there, and the final "b" must not slip into the gap.
    struct Case {
        const char* Name;
        std::string Value;
        std::string Expected;
    } Cases[] = {
        {"ContinuedTwoByte", "attachment; filename*0*=utf-8''" + Repeat("%C3%A9", 100) + "; filename*1*="
                                 + Repeat("%C3%A9", 100),
         Repeat("é", 127)},
        {"EncodedWordsLatin1", "attachment; filename=\"=?iso-8859-1?q?a" + Repeat("=E9", 200) + "?=\"",
         "a" + Repeat("é", 127)},
        {"ThreeByteThenAscii", "attachment; filename=\"=?windows-1252?q?a" + Repeat("=80", 100) + "b?=\"",
         "a" + Repeat("€", 84)},
        {"ThreeByteExact", "attachment; filename*=windows-1252''" + Repeat("%80", 100), Repeat("€", 85)},
        {"Plain", "attachment; filename=" + Repeat("x", 300), Repeat("x", 255)},
        {"PassedThroughUtf8", "attachment; filename=\"a" + Repeat("日", 100) + "\"", "a" + Repeat("日", 84)},
        {"SplitWordsJoined", "attachment; filename=\"" + Repeat("=?utf-8?q?=E6=97?= =?utf-8?q?=A5?= ", 100) + "\"",
         Repeat("日", 85)},
        {"ManyLongSections", [] {
             // Builds 64 sections, the most that are read, each decoding to 40 "é" or 80 bytes.
             // Three sections fill 240 bytes, and the fourth adds seven more characters to reach
             // 254. The other sixty must add nothing, not even the single byte that is still free.
             std::string Value = "attachment";
             for (int I = 0; I < 64; ++I)
                 Value += "; filename*" + std::to_string(I) + "*=" + Repeat("%C3%A9", 40);
             return Value;
         }(),
         Repeat("é", 127)},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ContentDisposition Out;
        ParseContentDisposition(Case.Value, Out);
        // Length counts bytes, and a name may fill the array completely, as the 255-byte rows do.
        // No room is kept for a terminating zero, so the text has to be read through its length.
        EXPECT_LE(Out.FileName.Length, sizeof(Out.FileName.Bytes));
        EXPECT_EQ(Out.FileName.View(), Case.Expected);
        // A cut in the middle of a character would leave a lone lead byte, which is not valid
        // UTF-8.
        EXPECT_TRUE(IsValidUtf8(Out.FileName.View()));
        // The same value as a Content-Type name, where more fields follow the name.
        ContentType Type;
        // Everything before the first semicolon, here "attachment", is replaced by a type and an
        // id parameter. The id is read before the long name, so a name written past its own bytes
        // could damage it, which the last check of the loop would show.
        std::string AsType = "application/x; id=after" + Case.Value.substr(Case.Value.find(';'));
        // Turns each "filename" into "name", the parameter that Content-Type uses, so ";
        // filename*0*=" becomes "; name*0*=". Rows with sections contain the word many times,
        // hence the loop. Each pass shortens one occurrence and creates no new one, so the search
        // finally finds none and the loop ends. The 8 is the length of "filename".
        for (size_t At; (At = AsType.find("filename")) != std::string::npos;)
            AsType.replace(At, 8, "name");
        ParseContentType(AsType, Type);
        EXPECT_EQ(Type.Name.View(), Case.Expected);
        EXPECT_EQ(Type.PartialId.View(), "after");
    }
}

// The line is split at its first colon, and later colons stay in the value. Blanks around the
// value and before the colon are trimmed, but a blank at the start of the line or within the name
// makes it no field, which is how the "From alice" line is refused in spite of the colons in its
// time. Names are limited to printable ASCII, so the bytes C3 9C are refused too.
TEST(MimeFields, HeaderLines)
{
    struct Case {
        const char* Line;
        bool Field;
        const char* Name;
        const char* Value;
    } Cases[] = {
        {"Content-Type: text/plain", true, "Content-Type", "text/plain"},
        {"Subject:", true, "Subject", ""},
        {"Subject :  spaced out \t", true, "Subject", "spaced out"},
        {"X-Tab:\tvalue", true, "X-Tab", "value"},
        {"Name:value:with:colons", true, "Name", "value:with:colons"},
        {"!#$%&'*+-.^_`|~:x", true, "!#$%&'*+-.^_`|~", "x"},
        {": no name", false, "", ""},
        {" Continued: line", false, "", ""},
        {"From alice@example.com Tue Mar  1 10:00:00 2022", false, "", ""},
        {"X-\xC3\x9C: x", false, "", ""},
        {"No colon here", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        // Preset to a text that no row expects, so that a refused line can be seen to leave both
        // outputs untouched.
        std::string_view Name = "unchanged", Value = "unchanged";
        EXPECT_EQ(SplitHeaderField(Case.Line, Name, Value), Case.Field);
        // For refused lines the table's own empty Name and Value are ignored, and the preset text
        // is expected instead.
        EXPECT_EQ(Name, Case.Field ? Case.Name : "unchanged");
        EXPECT_EQ(Value, Case.Field ? Case.Value : "unchanged");
    }
    // Only a leading space or tab marks a continuation. An empty line must not count as one,
    // because it ends the header block, and taking it for a continuation would carry the header on
    // into the body.
    EXPECT_TRUE(IsContinuationLine(" boundary=x"));
    EXPECT_TRUE(IsContinuationLine("\tboundary=x"));
    EXPECT_FALSE(IsContinuationLine("Content-Type: x"));
    EXPECT_FALSE(IsContinuationLine(""));
}

}  // namespace
