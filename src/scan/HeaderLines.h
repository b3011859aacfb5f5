// Parsers of the three lines that announce a file: the section header of a multi-part
// encoding, the filetime line and the begin line. Each runs on Work after the scanner has cut
// its keyword, and sets the header fields of the state.
#pragma once

#include "text/Tokenizer.h"

struct DecoderState;

// "N of [M] [TEXT] file NAME ...": true when understood. On failure SectionMode, HaveMax and
// FileName are unchanged; SectionNumber and MaxSection keep what was stored before the failure.
bool ParseSectionHeader(DecoderState& State);
// Upper case, directory dropped, base cut to 8 and extension to 4 with its dot.
void NormalizeName(TokenText& Token);
// With long names: only the directory dropped, case and length kept.
void KeepLongName(TokenText& Token);
// The name at the front of Work: with long names the whole rest (blanks inside kept, those
// around it dropped) through KeepLongName, else the first word through NormalizeName.
// FileName and OutputName := that name; HaveName and ExpectFiletime true.
void TakeFileName(DecoderState& State);
// "MODE NAME": BeginName := the whole rest after the mode; FileName and OutputName := its name
// as TakeFileName takes it. Reports a missing name and a name that differs from the header's;
// with long names, a header that goes on after the begin line's name with more words names
// that file (FileName stays, OutputName is the begin line's).
void ParseBeginLine(DecoderState& State);
// "TIME ...": reports a missing or invalid number.
void ParseFiletimeLine(DecoderState& State);
// The name a form's own header gives (begin-base64, MIME, yEnc, BinHex): taken as a begin
// line's name is, under the same rules. BeginName := Name with its outer blanks dropped;
// FileName and OutputName := its name; HaveName true. Work is used up.
void TakeFormName(DecoderState& State, std::string_view Name);
