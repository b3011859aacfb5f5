// The message catalogue and the forms of console lines.
//
// Every console line of the decoder is built here: error lines (" * " + text), success lines
// (" ■ " + name) and plain lines. The two glyphs are written as code page 437 bytes, or in
// UTF-8 when the console is UTF-8; every other byte is written as it is, except that names go
// to a terminal with their control characters shown as "?".
#pragma once

#include <cstdint>
#include <string_view>

#include "text/FixedText.h"

struct DecoderState;

enum class MessageId : uint8_t {
    Section,
    Sections,
    Listed,
    Calculated,
    SizeMismatchOfFile,
    CrcMismatchOfFile,
    ErrorOpeningTmp,
    CanNotCreate,
    FailedToDecode,
    FileNameExpected,
    NamesMismatch,
    FiletimeExpected,
    InvalidFiletime,
    CrcError,
    SizeMismatch,
    BadCheckSumFormat,
    BadSectionHeader,
    MaxSectionMismatch,
    DuplicateSection,
    OfFile,
    IsAbsent,
    AreAbsent,
    UnexpectedEnd,
    NotTerminated,
    ResourceForkNotWritten,
    ResourceFork,
};

// The text of an entry; the empty text for a number outside the catalogue.
std::string_view Message(MessageId Id);

enum class Glyph : uint8_t { Box, Square };  // "─" and "■"

// A console line being built. Long lines are cut at the capacity, which no line of the decoder
// reaches.
struct ConsoleLine {
    FixedText<1024> Text;
    bool Utf8 = false;
    bool Terminal = false;  // names are made safe for a terminal (MakeNameSafe)
    bool Failure = false;  // it holds a message that says a file was not extracted whole
};

// True for the messages that say a file was not extracted whole and verified: an error line
// holding one of them makes the run's exit status 1.
bool MarksFailure(MessageId Id);

ConsoleLine StartLine(DecoderState& State);
void Add(ConsoleLine& Line, std::string_view Text);
void Add(ConsoleLine& Line, MessageId Id);
void AddNumber(ConsoleLine& Line, int64_t Value);
// A name from the input or the command line: as it is for a file or a pipe, made safe for a
// terminal.
void AddName(ConsoleLine& Line, std::string_view Name);
void AddGlyph(ConsoleLine& Line, Glyph Which);

// Writes the line as it is.
void PrintLine(DecoderState& State, const ConsoleLine& Line);
// Writes " * " and the line; a failure line sets RunFailed.
void PrintError(DecoderState& State, const ConsoleLine& Line);
void PrintError(DecoderState& State, MessageId Id);
// " * " + Head + Middle + Tail, however long Middle is (a list that may name thousands of
// sections); built on the run's heap.
void PrintErrorAround(DecoderState& State, const ConsoleLine& Head, std::string_view Middle, const ConsoleLine& Tail);
// " * " + Message(Id) + " " + Name.
void PrintErrorWithName(DecoderState& State, MessageId Id, std::string_view Name);
// " * File is not terminated (NAME)": an output that ended without its terminator.
void PrintNotTerminated(DecoderState& State, std::string_view Name);
// " ■ " + DisplayName(Name) + Suffix; with long names the name as it is on disk. Nothing
// when the run is quiet.
void PrintSuccess(DecoderState& State, std::string_view Name, std::string_view Suffix);

// " * Size mismatch of file NAME, Listed=N, Calculated=N" and the CRC-32 form, its values as
// eight hexadecimal digits, for a file checked by its own form (yEnc).
void ReportFileSizeMismatch(DecoderState& State, std::string_view Name, int64_t Listed, int64_t Calculated);
void ReportFileCrcMismatch(DecoderState& State, std::string_view Name, uint32_t Listed, uint32_t Calculated);
// " * CRC error ─ NAME, Section N": a part that failed its own check.
void ReportPartCrcError(DecoderState& State, std::string_view Name, uint32_t Part);
// " * CRC error ─ NAME, resource fork": a BinHex file's resource fork failed its CRC.
void ReportResourceCrcError(DecoderState& State, std::string_view Name);
// The whole-file reports for CurrentFile; equal values print nothing.
void ReportSizeMismatch(DecoderState& State, int64_t Listed, int64_t Calculated);
void ReportSumMismatch(DecoderState& State, uint16_t Listed, uint16_t Calculated);
