/*
 * Builds JSON text in a fixed buffer and passes it to the sink in pieces. Keys, scalars and
 * opening marks go through BeforeValue, which places commas from two pieces of state: HasItem for
 * each open level, and AfterKey. Nesting is not checked, so the caller must pair each begin with
 * its end and follow each key with one value. After the sink refuses once, later bytes are dropped
 * until StartJson, and JsonEndLine tells the caller.
 */
#include "report/JsonWriter.h"

#include <cstring>

#include "text/TextOps.h"

namespace {

void Flush(JsonWriter& Writer)
{
    if (Writer.Fill > 0 && !Writer.Failed && !Writer.Sink(Writer.Context, Writer.Buffer, Writer.Fill))
        Writer.Failed = true;
    // Emptied even after a failure, so Put finds room again and its loop ends.
    Writer.Fill = 0;
}

void Put(JsonWriter& Writer, const char* Bytes, size_t Count)
{
    while (Count > 0) {
        // A full buffer is flushed only when more bytes come. With 10 bytes of room and 25 to
        // write, 10 are copied, the buffer is flushed, and the rest follows.
        if (Writer.Fill == JsonBufferSize)
            Flush(Writer);
        size_t Room = JsonBufferSize - Writer.Fill;
        size_t Take = Count < Room ? Count : Room;
        std::memcpy(Writer.Buffer + Writer.Fill, Bytes, Take);
        Writer.Fill += Take;
        Bytes += Take;
        Count -= Take;
    }
}

void Put(JsonWriter& Writer, std::string_view Text)
{
    Put(Writer, Text.data(), Text.size());
}

// The comma before an item of an array or a member of an object, unless it follows a key.
void BeforeValue(JsonWriter& Writer)
{
    // The comma, if one was due, already stands before the key. In {"a":1,"b":2} the key "a" sets
    // HasItem, 1 only clears AfterKey, and "b" then gets the comma.
    if (Writer.AfterKey) {
        Writer.AfterKey = false;
        return;
    }
    if (Writer.Depth == 0)
        return;
    if (Writer.HasItem[Writer.Depth - 1])
        Put(Writer, ",", 1);
    Writer.HasItem[Writer.Depth - 1] = true;
}

void Open(JsonWriter& Writer, char Mark)
{
    // Runs before Depth rises, so the comma and HasItem belong to the enclosing level; the new
    // level then starts without items.
    BeforeValue(Writer);
    Put(Writer, &Mark, 1);
    if (Writer.Depth < JsonMaxDepth)
        Writer.HasItem[Writer.Depth] = false;
    ++Writer.Depth;
}

void Close(JsonWriter& Writer, char Mark)
{
    Put(Writer, &Mark, 1);
    if (Writer.Depth > 0)
        --Writer.Depth;
}

void PutEscape(JsonWriter& Writer, unsigned Code)
{
    static constexpr char Hex[] = "0123456789abcdef";
    char Text[6] = {'\\', 'u', Hex[(Code >> 12) & 15], Hex[(Code >> 8) & 15], Hex[(Code >> 4) & 15], Hex[Code & 15]};
    Put(Writer, Text, sizeof Text);
}

// The length of the well-formed UTF-8 sequence at Bytes[At], or 0 when it is ill-formed;
// Bad then holds the length of its maximal ill-formed subpart (at least 1).
size_t Utf8Sequence(std::string_view Bytes, size_t At, size_t& Bad)
{
    unsigned Lead = static_cast<unsigned char>(Bytes[At]);
    size_t Need = 0;
    unsigned Low = 0x80, High = 0xBF;  // the range of the second byte
    if (Lead >= 0xC2 && Lead <= 0xDF)
        Need = 2;
    else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Need = 3;
        Low = Lead == 0xE0 ? 0xA0 : 0x80;  // no overlong form
        High = Lead == 0xED ? 0x9F : 0xBF;  // no surrogate
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Need = 4;
        Low = Lead == 0xF0 ? 0x90 : 0x80;
        High = Lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    }
    // At least 1 in every case, so the caller moves on even after a stray byte. For E2 82 41, the
    // lead needs three bytes, 82 fits and raises Bad to 2, and 41 does not: one replacement covers
    // two bytes, and 41 is read afresh.
    Bad = 1;
    if (Need == 0)
        return 0;
    for (size_t I = 1; I < Need; ++I) {
        if (At + I >= Bytes.size())
            return 0;
        unsigned Next = static_cast<unsigned char>(Bytes[At + I]);
        // Only the second byte has a narrowed range; later ones take 80 to BF.
        if (Next < (I == 1 ? Low : 0x80) || Next > (I == 1 ? High : 0xBF))
            return 0;
        Bad = I + 1;
    }
    return Need;
}

void PutString(JsonWriter& Writer, std::string_view Bytes);

}  // namespace

void StartJson(JsonWriter& Writer, JsonSink Sink, void* Context)
{
    // Also clears Failed, Depth and anything still buffered from earlier use.
    Writer = JsonWriter{};
    Writer.Sink = Sink;
    Writer.Context = Context;
}

void JsonBeginObject(JsonWriter& Writer)
{
    Open(Writer, '{');
}

void JsonEndObject(JsonWriter& Writer)
{
    Close(Writer, '}');
}

void JsonBeginArray(JsonWriter& Writer)
{
    Open(Writer, '[');
}

void JsonEndArray(JsonWriter& Writer)
{
    Close(Writer, ']');
}

void JsonKey(JsonWriter& Writer, std::string_view Key)
{
    BeforeValue(Writer);
    PutString(Writer, Key);
    Put(Writer, ":", 1);
    // Set after BeforeValue and the key's text, so that it applies to the value that follows.
    Writer.AfterKey = true;
}

void JsonString(JsonWriter& Writer, std::string_view Bytes)
{
    BeforeValue(Writer);
    PutString(Writer, Bytes);
}

namespace {

void PutString(JsonWriter& Writer, std::string_view Bytes)
{
    Put(Writer, "\"", 1);
    size_t At = 0;
    while (At < Bytes.size()) {
        unsigned char C = static_cast<unsigned char>(Bytes[At]);
        if (C == '"' || C == '\\') {
            char Pair[2] = {'\\', static_cast<char>(C)};
            Put(Writer, Pair, 2);
            ++At;
        } else if (C < 0x20 || C == 0x7F) {
            PutEscape(Writer, C);
            ++At;
        } else if (C < 0x80) {
            Put(Writer, Bytes.data() + At, 1);
            ++At;
        } else {
            size_t Bad = 1;
            size_t Length = Utf8Sequence(Bytes, At, Bad);
            if (Length > 0)
                Put(Writer, Bytes.data() + At, Length);
            else
                PutEscape(Writer, 0xFFFD);
            At += Length > 0 ? Length : Bad;
        }
    }
    Put(Writer, "\"", 1);
}

}  // namespace

void JsonNumber(JsonWriter& Writer, int64_t Value)
{
    BeforeValue(Writer);
    // The temporary from NumberText lives until the end of this statement, so its view stays valid
    // while Put copies it.
    Put(Writer, NumberText(Value).View());
}

void JsonBool(JsonWriter& Writer, bool Value)
{
    BeforeValue(Writer);
    Put(Writer, Value ? std::string_view("true") : std::string_view("false"));
}

void JsonNull(JsonWriter& Writer)
{
    BeforeValue(Writer);
    Put(Writer, "null", 4);
}

bool JsonEndLine(JsonWriter& Writer)
{
    Put(Writer, "\n", 1);
    Flush(Writer);
    // The next line starts at the top level, where no comma is written.
    Writer.Depth = 0;
    Writer.AfterKey = false;
    return !Writer.Failed;
}
