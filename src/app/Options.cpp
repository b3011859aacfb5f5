#include "app/Options.h"

#include <getopt.h>

#include <cstring>

// The options are spelled out by hand here, in LongOptions and in ShortOptions, so a new one has
// to be added to all three and to the switch in ParseOptions.
const char HelpText[] =
    "Usage: uuvorn [OPTION]... [FILE]...\n"
    "Extract every file carried inside encoded text: UU single-part encodings and multi-part\n"
    "files split into numbered sections, in any order and across several inputs; posts\n"
    "numbered in their Subject; xxencode; begin-base64; MIME attachments (base64,\n"
    "quoted-printable, 7bit/8bit, nested multiparts, message/partial); yEnc, single and in\n"
    "parts with their CRC-32s; BinHex 4.0 (the data fork).\n"
    "The inputs are read as one stream, in the order given; FILE - is standard input,\n"
    "and so is no FILE when standard input is not a terminal.\n"
    "\n"
    "  -d, --directory=DIR  write outputs and temporary files into DIR, which must exist\n"
    "  -n, --no-clobber     never replace an existing file: its output gets \"Can not create\"\n"
    "  -l, --long-names     keep the names the input gives, case and length, not 8.3 names\n"
    "  -q, --quiet          print only error lines: no banner, success or completion lines\n"
    "  -c, --stdout         write the decoded bytes of every file to standard output, one file\n"
    "                       after the other, and the console lines to standard error\n"
    "  -t, --test           decode and check everything and print what a real run prints, but\n"
    "                       create, replace or delete nothing in the output folder\n"
    "      --report=FILE    write one JSON line per file met and a summary line to FILE\n"
    "                       (- is standard output, the console lines then go to standard error)\n"
    "  -h, --help           print this help and exit\n"
    "  -V, --version        print the version and exit\n"
    "\n"
    "Exit status: 0 when every input was read and every file extracted whole and verified;\n"
    "1 when an input was missing or unreadable, a file failed, or no encoding was found;\n"
    "2 for a usage error.";

namespace {

// Lies above every char value, so it cannot collide with a letter that getopt_long returns.
constexpr int ReportOption = 256;  // --report has no short form

// The null third field makes getopt_long return the fourth, so a long option lands in the same
// case as its letter. The row of zeros ends the table.
const struct option LongOptions[] = {
    {"directory", required_argument, nullptr, 'd'},
    {"no-clobber", no_argument, nullptr, 'n'},
    {"long-names", no_argument, nullptr, 'l'},
    {"quiet", no_argument, nullptr, 'q'},
    {"stdout", no_argument, nullptr, 'c'},
    {"test", no_argument, nullptr, 't'},
    {"report", required_argument, nullptr, ReportOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// A leading ":" makes a missing argument ':' rather than '?'; "+" is not given, so options may
// come among the names.
constexpr char ShortOptions[] = ":d:nlqcthV";

// Joins up to three pieces into the message and returns UsageError, so a caller can report and
// leave in one statement.
ParseOutcome Problem(ProgramOptions& Options, std::string_view A, std::string_view B = {},
                     std::string_view C = {})
{
    Assign(Options.Problem, A);
    Append(Options.Problem, B);
    Append(Options.Problem, C);
    return ParseOutcome::UsageError;
}

// The option a failed call was looking at, as the user wrote it.
ParseOutcome BadOption(ProgramOptions& Options, int Result, int Count, char** Arguments)
{
    const char* Written = optind >= 1 && optind - 1 < Count ? Arguments[optind - 1] : "";
    bool Long = std::strncmp(Written, "--", 2) == 0;
    char Short[2] = {static_cast<char>(optopt), '\0'};
    // "--quiet=yes": the C libraries disagree on what they return for it; it is no option.
    if (Long && std::strchr(Written, '=') != nullptr)
        return Problem(Options, "unrecognized option '", Written, "'");
    // A trailing "--report" is quoted whole, while a trailing "-d" is named by its letter: "option
    // requires an argument -- 'd'".
    if (Result == ':')
        return Long ? Problem(Options, "option '", Written, "' requires an argument")
                    : Problem(Options, "option requires an argument -- '", Short, "'");
    return Long || optopt == 0 ? Problem(Options, "unrecognized option '", Written, "'")
                               : Problem(Options, "invalid option -- '", Short, "'");
}

}  // namespace

ParseOutcome ParseOptions(int Count, char** Arguments, ProgramOptions& Options)
{
    Options = ProgramOptions{};
    if (Count <= 1)
        return ParseOutcome::NoArguments;
    // 0 starts the scan afresh, so the parser can run more than once in a process.
    optind = 0;
    opterr = 0;
    bool Help = false, Version = false;
    for (;;) {
        int Result = getopt_long(Count, Arguments, ShortOptions, LongOptions, nullptr);
        if (Result == -1)
            break;
        switch (Result) {
        case 'd': Options.Folder = optarg; break;
        case 'n': Options.NoClobber = true; break;
        case 'l': Options.LongNames = true; break;
        case 'q': Options.Quiet = true; break;
        case 'c': Options.ToStandardOutput = true; break;
        case 't': Options.TestRun = true; break;
        case ReportOption:
            Options.ReportName = optarg;
            Options.ReportSeparate = optind >= 2 && std::strchr(Arguments[optind - 2], '=') == nullptr
                && Arguments[optind - 1] == optarg;
            break;
        case 'h': Help = true; break;
        case 'V': Version = true; break;
        default: return BadOption(Options, Result, Count, Arguments);
        }
    }
    if (Help)
        return ParseOutcome::Help;
    if (Version)
        return ParseOutcome::Version;
    Options.Names = Arguments + optind;
    Options.NameCount = Count - optind;
    int StandardInputs = 0;
    for (int I = 0; I < Options.NameCount; ++I)
        StandardInputs += std::strcmp(Options.Names[I], "-") == 0 ? 1 : 0;
    if (StandardInputs > 1)
        return Problem(Options, "standard input (-) can be read only once");
    if (Options.Folder != nullptr && Options.Folder[0] == '\0')
        return Problem(Options, "option '-d' needs a folder name");
    if (Options.ReportName != nullptr && Options.ReportName[0] == '\0')
        return Problem(Options, "option '--report' needs a file name");
    if (Options.ReportName != nullptr && std::strcmp(Options.ReportName, "-") == 0 && Options.ToStandardOutput)
        return Problem(Options, "--report=- and -c cannot share standard output");
    if (Options.NameCount == 0) {
        Problem(Options, "no FILE given");
        return ParseOutcome::NoFile;
    }
    return ParseOutcome::Run;
}
