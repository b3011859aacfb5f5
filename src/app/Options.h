// The command line: options and input names, parsed with getopt_long.
//
//   uuvorn [OPTION]... [FILE]...
//
// Options may come before or among the names, "--" ends them, short options combine ("-nq"),
// "-d" takes its argument attached or separate, long options "=" or a separate argument.
#pragma once

#include "platform/Platform.h"
#include "text/FixedText.h"

enum class ParseOutcome : uint8_t {
    Run,          // decode the inputs
    NoArguments,  // nothing at all was given: standard input, or on a terminal the usage line
    NoFile,       // options but no FILE: standard input, or on a terminal the usage error in Problem
    Help,         // --help
    Version,      // --version
    UsageError,   // Problem says what was wrong
};

struct ProgramOptions {
    const char* Folder = nullptr;  // -d DIR: where outputs and temporary files go
    bool NoClobber = false;        // -n
    bool LongNames = false;        // -l
    bool Quiet = false;            // -q
    bool ToStandardOutput = false; // -c: decoded bytes to standard output, the console to error
    bool TestRun = false;          // -t: decode and check, write nothing to the output folder
    const char* ReportName = nullptr;  // --report=FILE: the JSON Lines report; "-" standard output
    bool ReportSeparate = false;   // given as "--report FILE", two arguments
    FileHandle ReportFile;         // not an option: the report, opened before the run
    bool ReportToStandardOutput = false;  // not an option: ReportFile is standard output
    bool PlainPaths = false;       // not an option: the build runs every path without shortcuts
    const char* const* Names = nullptr;  // the FILE operands, in order; "-" is standard input
    int NameCount = 0;
    FixedText<300> Problem;        // for a usage error: the line after "uuvorn: "
};

// Parses the Count arguments of a command line, the program name first. Arguments is
// reordered so that the operands come last, as getopt_long leaves them; Options.Names points
// into it.
ParseOutcome ParseOptions(int Count, char** Arguments, ProgramOptions& Options);

// The text of --help, lines separated by "\n".
extern const char HelpText[];
