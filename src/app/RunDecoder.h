// The program shell: the banner, the argument check and the decoding run.
#pragma once

#include <string_view>

#include "app/Options.h"
#include "decode/FullLines.h"

class Platform;
struct DecoderState;

// Parses the command line (without the program name) and acts on it: help, version, a usage
// error, or the banner and the decoding run. Returns the exit status: 0 clean, 1 when an input
// or a file failed or no encoding was found, 2 for a usage error.
// PlainPaths runs the plain reference paths in place of the fast ones (the plain build).
int RunProgram(Platform& System, int ArgumentCount, const char* const* Arguments, bool PlainPaths = false);
// Decodes every file of the inputs Options names, read as one stream; all reporting goes to
// the console. Decoder chooses how standard lines are decoded; null takes the fastest this
// processor runs. Returns the exit status.
int RunDecoder(Platform& System, const ProgramOptions& Options, FullLinesDecoder Decoder = nullptr);
// The decoding run proper: every line of the inputs the state's reader is open on, then the
// joins of the files still unjoined. The reader is closed; the input file is not.
void DecodeInputs(DecoderState& State);
