// begin-base64: "begin-base64 MODE NAME", lines of base64, and the "====" line that ends them,
// as uuencode -m writes a file.
#pragma once

struct DecoderState;

// True when the line starts "begin-base64 " and goes on after it.
bool IsBase64BeginLine(const char* Line, unsigned Length);
// The begin-base64 line in Line: its mode and name are taken as a begin line's, and the body
// is read and written.
void TakeBase64Encoding(DecoderState& State);
