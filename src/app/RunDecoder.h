// The program shell: the banner, the argument check and the decoding run.
#pragma once

#include <string_view>

#include "decode/FullLines.h"

class Platform;

// Prints the banner, then runs the decoder on the one argument or prints the usage line.
// Arguments are the command line without the program name. Returns the exit code.
int RunProgram(Platform& System, int ArgumentCount, const char* const* Arguments);
// Decodes every file of the input named InputName; all reporting goes to the console.
// Decoder chooses how standard lines are decoded; null takes the fastest this processor runs.
void RunDecoder(Platform& System, std::string_view InputName, FullLinesDecoder Decoder = nullptr);
