// A streaming JSON writer for the report: one value after the other into a fixed buffer that
// is handed to a sink when full and at the end of each line, so a record of any size (a file
// of 65,535 absent sections) costs no memory beyond the buffer.
//
// Strings are written as RFC 8259 asks: '"' and '\' escaped, every control character
// (U+0000 to U+001F) and DEL as \u00XX. Names from the input are bytes, not always UTF-8: a
// byte that does not belong to a well-formed UTF-8 sequence becomes U+FFFD (written \ufffd),
// one per maximal ill-formed subsequence, as Unicode recommends; valid UTF-8 is copied as it is.
// Commas between items and after keys are the writer's business; the caller names keys and
// values in order.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/ReportData.h"

// Starts a writer that hands its bytes to Sink(Context, ...).
void StartJson(JsonWriter& Writer, JsonSink Sink, void* Context);

void JsonBeginObject(JsonWriter& Writer);
void JsonEndObject(JsonWriter& Writer);
void JsonBeginArray(JsonWriter& Writer);
void JsonEndArray(JsonWriter& Writer);
// The key of the next member of the open object.
void JsonKey(JsonWriter& Writer, std::string_view Key);
void JsonString(JsonWriter& Writer, std::string_view Bytes);
void JsonNumber(JsonWriter& Writer, int64_t Value);
void JsonBool(JsonWriter& Writer, bool Value);
void JsonNull(JsonWriter& Writer);
// Ends a line of JSON Lines ("\n") and hands everything buffered to the sink. False when the
// sink has refused bytes at any time since the start.
bool JsonEndLine(JsonWriter& Writer);
