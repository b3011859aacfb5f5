// The report's JSON writer: string escaping as RFC 8259 and Unicode's replacement of ill-formed
// UTF-8 define them, commas in nested values, and a line larger than the buffer.
#include <gtest/gtest.h>

#include <string>

#include "report/JsonWriter.h"

namespace {

// What the sink below works on: the bytes it took, the number of calls and the point where it
// starts to refuse. With the default it accepts everything.
struct Capture {
    std::string Bytes;
    size_t Calls = 0;
    size_t RefuseAfter = SIZE_MAX;  // calls the sink accepts before it fails
};

// The sink handed to StartJson, with the Capture as its context. Refused calls are counted too but
// add no bytes. With RefuseAfter 1 the first call finds Calls at 0 and is accepted; the second
// finds 1 and fails.
bool ToString(void* Context, const char* Bytes, size_t Count)
{
    Capture& Into = *static_cast<Capture*>(Context);
    if (Into.Calls++ >= Into.RefuseAfter)
        return false;
    Into.Bytes.append(Bytes, Count);
    return true;
}

// Writes one string as a whole line and returns it, line feed included. Bytes may be read only
// after JsonEndLine, since until then text can still sit in the writer's buffer.
std::string StringValue(const std::string& Bytes)
{
    Capture Into;
    JsonWriter Writer;
    StartJson(Writer, ToString, &Into);
    JsonString(Writer, Bytes);
    EXPECT_TRUE(JsonEndLine(Writer));
    return Into.Bytes;
}

TEST(JsonWriter, StringsAreEscapedAndIllFormedUtf8Replaced)
{
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Json;  // without the line end
    };
    // The replacement is the six-character ASCII escape, not the UTF-8 bytes of U+FFFD. One stands
    // for each longest piece that could have begun a valid sequence: E2 82 cut at the end gives
    // one, while E0 80 AF gives three, because 80 can't follow E0.
    const std::string R = "\\ufffd";
    const Case Cases[] = {
        {.Name = "Ascii", .Bytes = "HOLIDAY.ZIP", .Json = "\"HOLIDAY.ZIP\""},
        {.Name = "Empty", .Bytes = "", .Json = "\"\""},
        {.Name = "QuoteAndBackslash", .Bytes = "a\"b\\c", .Json = "\"a\\\"b\\\\c\""},
        {.Name = "Slash", .Bytes = "a/b", .Json = "\"a/b\""},
        {.Name = "Nul", .Bytes = std::string("a\0b", 3), .Json = "\"a\\u0000b\""},
        {.Name = "Escape", .Bytes = "\x1b[2J", .Json = "\"\\u001b[2J\""},
        {.Name = "Del", .Bytes = "\x7f", .Json = "\"\\u007f\""},
        {.Name = "TwoBytes", .Bytes = "caf\xC3\xA9", .Json = "\"caf\xC3\xA9\""},
        {.Name = "ThreeBytes", .Bytes = "\xE2\x82\xAC", .Json = "\"\xE2\x82\xAC\""},
        {.Name = "FourBytes", .Bytes = "\xF0\x9D\x84\x9E", .Json = "\"\xF0\x9D\x84\x9E\""},
        {.Name = "Highest", .Bytes = "\xF4\x8F\xBF\xBF", .Json = "\"\xF4\x8F\xBF\xBF\""},
        {.Name = "Cp437Byte", .Bytes = "CAF\x82.TXT", .Json = "\"CAF" + R + ".TXT\""},
        {.Name = "LoneContinuation", .Bytes = "\x80", .Json = "\"" + R + "\""},
        {.Name = "OverlongTwo", .Bytes = "\xC0\xAF", .Json = "\"" + R + R + "\""},
        {.Name = "OverlongThree", .Bytes = "\xE0\x80\xAF", .Json = "\"" + R + R + R + "\""},
        {.Name = "Surrogate", .Bytes = "\xED\xA0\x80", .Json = "\"" + R + R + R + "\""},
        {.Name = "PastTheLast", .Bytes = "\xF4\x90\x80\x80", .Json = "\"" + R + R + R + R + "\""},
        {.Name = "CutAtTheEnd", .Bytes = "x\xE2\x82", .Json = "\"x" + R + "\""},
        {.Name = "CutBeforeAscii", .Bytes = "\xF0\x9D\x84" "A", .Json = "\"" + R + "A\""},
        {.Name = "CutBeforeALead", .Bytes = "\xE2\xC3\xA9", .Json = "\"" + R + "\xC3\xA9\""},
        {.Name = "NeverALead", .Bytes = "\xFF\xF5\xC1", .Json = "\"" + R + R + R + "\""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(StringValue(C.Bytes), C.Json + "\n");
    }
    // Every control character, from the rule: \u00 and two lower-case hex digits.
    for (int Code = 0; Code < 0x20; ++Code) {
        char Expected[16];
        snprintf(Expected, sizeof Expected, "\"\\u%04x\"\n", Code);
        // Built with an explicit length, so that code 0 arrives as a string of one byte and not as
        // an empty one.
        EXPECT_EQ(StringValue(std::string(1, static_cast<char>(Code))), Expected) << Code;
    }
}

TEST(JsonWriter, CommasKeysAndNesting)
{
    Capture Into;
    JsonWriter Writer;
    StartJson(Writer, ToString, &Into);
    JsonBeginObject(Writer);
    JsonKey(Writer, "a");
    // The lowest 64-bit value, written as a subtraction because 9223372036854775808 doesn't fit a
    // signed 64-bit literal.
    JsonNumber(Writer, -9223372036854775807 - 1);
    JsonKey(Writer, "list");
    JsonBeginArray(Writer);
    JsonNumber(Writer, 1);
    JsonBeginObject(Writer);
    JsonKey(Writer, "k");
    JsonNull(Writer);
    JsonEndObject(Writer);
    // An empty array as a later item: it needs a comma before it and none inside.
    JsonBeginArray(Writer);
    JsonEndArray(Writer);
    JsonBool(Writer, false);
    JsonEndArray(Writer);
    // The outer object has to remember across the closed list that it already holds a member, or
    // the comma before "t" would be lost.
    JsonKey(Writer, "t");
    JsonBool(Writer, true);
    JsonEndObject(Writer);
    EXPECT_TRUE(JsonEndLine(Writer));
    // A second line starts afresh: no comma carried over.
    JsonBeginObject(Writer);
    JsonKey(Writer, "b");
    JsonString(Writer, "x");
    JsonEndObject(Writer);
    EXPECT_TRUE(JsonEndLine(Writer));
    EXPECT_EQ(Into.Bytes, "{\"a\":-9223372036854775808,\"list\":[1,{\"k\":null},[],false],\"t\":true}\n"
                          "{\"b\":\"x\"}\n");
}

TEST(JsonWriter, ALineLargerThanTheBufferGoesOutInPiecesAndAFailedSinkIsReported)
{
    // Escapes straddle the buffer's edge at every offset of a six-byte \u00XX.
    std::string Long;
    std::string Expected = "[";
    for (int I = 0; I < 3000; ++I) {
        // Every seventh character is the control byte 1, which grows to six bytes; the others are
        // lower-case letters and stay one. The 3000 characters hold 429 such bytes and so become
        // 429 * 6 + 2571 = 5145 bytes of JSON.
        Long += static_cast<char>(I % 7 == 0 ? 1 : 'a' + I % 26);
        Expected += I % 7 == 0 ? std::string("\\u0001") : std::string(1, static_cast<char>('a' + I % 26));
    }
    Capture Into;
    JsonWriter Writer;
    StartJson(Writer, ToString, &Into);
    JsonBeginArray(Writer);
    for (int Copy = 0; Copy < 3; ++Copy)
        JsonString(Writer, Long);
    JsonEndArray(Writer);
    EXPECT_TRUE(JsonEndLine(Writer));
    // Drops the leading "[" to get the escaped text alone, which the line then repeats three times
    // between quotes.
    std::string Item = Expected.substr(1);
    EXPECT_EQ(Into.Bytes, "[\"" + Item + "\",\"" + Item + "\",\"" + Item + "\"]\n");
    // Shows that the line really left in several hand-overs; without this a larger buffer could
    // take it whole and the test would still pass.
    EXPECT_GT(Into.Calls, 2u);

    Capture Refusing;
    Refusing.RefuseAfter = 1;
    // Starting again points the same writer at the new sink and drops what the first line left
    // behind.
    StartJson(Writer, ToString, &Refusing);
    JsonString(Writer, Long + Long);  // more than one buffer: the second hand-over fails
    EXPECT_FALSE(JsonEndLine(Writer));
    // A short value that would fit the buffer easily, so the second false can come only from the
    // earlier failure.
    JsonNull(Writer);
    EXPECT_FALSE(JsonEndLine(Writer));  // it stays failed
}

}  // namespace
