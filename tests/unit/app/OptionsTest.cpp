/*
 * Checks the command-line parser against a table in which a row pairs a list of arguments with the
 * outcome, operands, option values and message expected of it. The loop turns a row into a
 * writable, null-terminated argument vector like the one main receives, parses it and compares the
 * outcome first. What is compared next depends on that outcome: the message for UsageError and
 * NoFile, the names and options for Run and NoFile, nothing more for the others. The parsed
 * options are read while the row's words are still alive, because they may point into them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"

namespace {

// Turns an outcome into text so that a failed comparison prints a name instead of a bare number.
// Outcomes are compared through these strings, so two enumerators must not share one.
const char* OutcomeName(ParseOutcome Outcome)
{
    // There is no default label, which lets a compiler with switch warnings on report an
    // enumerator that has no case here.
    switch (Outcome) {
    case ParseOutcome::Run: return "Run";
    case ParseOutcome::NoArguments: return "NoArguments";
    case ParseOutcome::NoFile: return "NoFile";
    case ParseOutcome::Help: return "Help";
    case ParseOutcome::Version: return "Version";
    case ParseOutcome::UsageError: return "UsageError";
    }
    // Reached only by a value that none of the cases lists. Two such values would both give "?"
    // and compare equal, so a new enumerator needs its own case.
    return "?";
}

// Every way of writing a command line that the synopsis allows, and the ways it refuses. Each
// row runs the parser afresh in the same process, as a second run would.
TEST(ParseOptions, CommandLines)
{
    // The rows use designated initializers, which C++ accepts only in the order of declaration:
    // moving a field here stops rows that set it from compiling. A row may leave out a field that
    // has a default, and the default is then what the test expects.
    struct Row {
        const char* Name;
        std::vector<std::string> Arguments;  // after the program name
        ParseOutcome Outcome = ParseOutcome::Run;
        // Compared for NoFile too, where the empty default demands that no operand was stored.
        std::vector<std::string> Names = {};  // the operands, when the outcome is Run
        const char* Folder = nullptr;         // null: no -d
        // A flag that a row leaves out is expected to be false, so an option that also switches on
        // a neighbour's flag fails its row.
        bool NoClobber = false;
        bool LongNames = false;
        bool Quiet = false;
        bool TestRun = false;
        const char* Report = nullptr;         // null: no --report
        // Compared for NoFile as well as for a usage error, and as a whole string, so a change of
        // wording in the parser has to be repeated here.
        std::string Problem = "";             // for a usage error
    };
    // Some rows fix which outcome wins when several apply. Help beats version, operands, an empty
    // folder and a repeated "-"; a usage error beats the lack of a FILE, so "-d" with an empty
    // word and no operand gives UsageError, not NoFile. In "-lndout" the letters l and n set their
    // flags, and d takes the rest of the word, "out", as its folder.
    const Row Rows[] = {
        {.Name = "NoArgumentAtAll", .Arguments = {}, .Outcome = ParseOutcome::NoArguments},
        {.Name = "OneName", .Arguments = {"in.uue"}, .Names = {"in.uue"}},
        {.Name = "NamesKeepTheirOrder", .Arguments = {"c", "a", "b"}, .Names = {"c", "a", "b"}},
        {.Name = "EachShortOption", .Arguments = {"-n", "-l", "-q", "in"}, .Names = {"in"},
         .NoClobber = true, .LongNames = true, .Quiet = true},
        {.Name = "ShortOptionsCombined", .Arguments = {"-nq", "in"}, .Names = {"in"},
         .NoClobber = true, .Quiet = true},
        {.Name = "CombinedEndingInD", .Arguments = {"-lndout", "in"}, .Names = {"in"}, .Folder = "out",
         .NoClobber = true, .LongNames = true},
        {.Name = "DAttached", .Arguments = {"-dout", "in"}, .Names = {"in"}, .Folder = "out"},
        {.Name = "DSeparate", .Arguments = {"-d", "out", "in"}, .Names = {"in"}, .Folder = "out"},
        {.Name = "DTakesTheNextWordWhateverItIs", .Arguments = {"-d", "-n", "in"}, .Names = {"in"},
         .Folder = "-n"},
        {.Name = "DirectoryWithEquals", .Arguments = {"--directory=out", "in"}, .Names = {"in"},
         .Folder = "out"},
        {.Name = "DirectorySeparate", .Arguments = {"--directory", "out", "in"}, .Names = {"in"},
         .Folder = "out"},
        {.Name = "LastDWins", .Arguments = {"-d", "one", "--directory=two", "in"}, .Names = {"in"},
         .Folder = "two"},
        {.Name = "EachLongOption", .Arguments = {"--no-clobber", "--long-names", "--quiet", "in"},
         .Names = {"in"}, .NoClobber = true, .LongNames = true, .Quiet = true},
        {.Name = "OptionsAmongNames", .Arguments = {"a.uue", "-n", "b.uue", "--directory", "out", "c.uue", "-q"},
         .Names = {"a.uue", "b.uue", "c.uue"}, .Folder = "out", .NoClobber = true, .Quiet = true},
        {.Name = "DoubleDashThenDashName", .Arguments = {"-q", "--", "-x"}, .Names = {"-x"}, .Quiet = true},
        {.Name = "DoubleDashEndsOptionsAmongNames", .Arguments = {"a", "--", "-n", "--help"},
         .Names = {"a", "-n", "--help"}},
        {.Name = "DoubleDashAlone", .Arguments = {"--"}, .Outcome = ParseOutcome::NoFile,
         .Problem = "no FILE given"},
        {.Name = "StandardInputOnce", .Arguments = {"-n", "-"}, .Names = {"-"}, .NoClobber = true},
        {.Name = "StandardInputAmongNames", .Arguments = {"a", "-", "b"}, .Names = {"a", "-", "b"}},
        {.Name = "StandardInputTwice", .Arguments = {"-", "a", "-"}, .Outcome = ParseOutcome::UsageError,
         .Problem = "standard input (-) can be read only once"},
        {.Name = "StandardInputTwiceAfterDoubleDash", .Arguments = {"--", "-", "-"},
         .Outcome = ParseOutcome::UsageError, .Problem = "standard input (-) can be read only once"},
        {.Name = "UnknownShortOption", .Arguments = {"-x", "in"}, .Outcome = ParseOutcome::UsageError,
         .Problem = "invalid option -- 'x'"},
        {.Name = "UnknownShortInsideCombination", .Arguments = {"-nzq", "in"},
         .Outcome = ParseOutcome::UsageError, .Problem = "invalid option -- 'z'"},
        {.Name = "UnknownLongOption", .Arguments = {"in", "--bogus"}, .Outcome = ParseOutcome::UsageError,
         .Problem = "unrecognized option '--bogus'"},
        {.Name = "UnknownLongOptionWithValue", .Arguments = {"--bogus=1", "in"},
         .Outcome = ParseOutcome::UsageError, .Problem = "unrecognized option '--bogus=1'"},
        {.Name = "ValueForAnOptionWithout", .Arguments = {"--quiet=yes", "in"},
         .Outcome = ParseOutcome::UsageError, .Problem = "unrecognized option '--quiet=yes'"},
        {.Name = "MissingShortArgument", .Arguments = {"in", "-d"}, .Outcome = ParseOutcome::UsageError,
         .Problem = "option requires an argument -- 'd'"},
        {.Name = "MissingLongArgument", .Arguments = {"in", "--directory"}, .Outcome = ParseOutcome::UsageError,
         .Problem = "option '--directory' requires an argument"},
        {.Name = "EmptyFolderSeparate", .Arguments = {"-d", "", "in"}, .Outcome = ParseOutcome::UsageError,
         .Problem = "option '-d' needs a folder name"},
        {.Name = "EmptyFolderWithEquals", .Arguments = {"--directory=", "in"},
         .Outcome = ParseOutcome::UsageError, .Problem = "option '-d' needs a folder name"},
        {.Name = "OptionsWithoutName", .Arguments = {"-nq"}, .Outcome = ParseOutcome::NoFile,
         .NoClobber = true, .Quiet = true, .Problem = "no FILE given"},
        {.Name = "FolderWithoutName", .Arguments = {"-d", "out"}, .Outcome = ParseOutcome::NoFile,
         .Folder = "out", .Problem = "no FILE given"},
        {.Name = "EmptyFolderWithoutName", .Arguments = {"-d", ""}, .Outcome = ParseOutcome::UsageError,
         .Problem = "option '-d' needs a folder name"},
        {.Name = "StandardInputTwiceWithoutOtherName", .Arguments = {"-q", "-", "-"},
         .Outcome = ParseOutcome::UsageError, .Problem = "standard input (-) can be read only once"},
        {.Name = "HelpAlone", .Arguments = {"--help"}, .Outcome = ParseOutcome::Help},
        {.Name = "HelpShort", .Arguments = {"-h"}, .Outcome = ParseOutcome::Help},
        {.Name = "HelpWinsOverNamesAndOptions", .Arguments = {"a", "-nq", "-d", "out", "-h", "-", "-"},
         .Outcome = ParseOutcome::Help},
        {.Name = "HelpWinsOverVersion", .Arguments = {"--version", "--help"}, .Outcome = ParseOutcome::Help},
        {.Name = "HelpWinsOverAnEmptyFolder", .Arguments = {"-d", "", "--help"}, .Outcome = ParseOutcome::Help},
        {.Name = "HelpCombined", .Arguments = {"-qh"}, .Outcome = ParseOutcome::Help},
        {.Name = "VersionAlone", .Arguments = {"--version"}, .Outcome = ParseOutcome::Version},
        {.Name = "VersionShort", .Arguments = {"-V"}, .Outcome = ParseOutcome::Version},
        {.Name = "VersionWinsOverNames", .Arguments = {"in", "-V", "other"}, .Outcome = ParseOutcome::Version},
        {.Name = "HelpAfterDoubleDashIsAName", .Arguments = {"--", "--help"}, .Names = {"--help"}},
        {.Name = "TestShort", .Arguments = {"-t", "in"}, .Names = {"in"}, .TestRun = true},
        {.Name = "TestLongCombinedWithQuiet", .Arguments = {"--test", "-qt", "in"}, .Names = {"in"},
         .Quiet = true, .TestRun = true},
        {.Name = "ReportWithEquals", .Arguments = {"--report=r.jsonl", "in"}, .Names = {"in"}, .Report = "r.jsonl"},
        {.Name = "ReportSeparate", .Arguments = {"in", "--report", "r.jsonl"}, .Names = {"in"}, .Report = "r.jsonl"},
        {.Name = "ReportToStandardOutput", .Arguments = {"--report=-", "-t", "in"}, .Names = {"in"},
         .TestRun = true, .Report = "-"},
        {.Name = "ReportToStandardOutputWithStdout", .Arguments = {"-c", "--report=-", "in"},
         .Outcome = ParseOutcome::UsageError, .Problem = "--report=- and -c cannot share standard output"},
        {.Name = "ReportFileWithStdout", .Arguments = {"-c", "--report=r", "in"}, .Names = {"in"}, .Report = "r"},
        {.Name = "ReportEmpty", .Arguments = {"--report=", "in"}, .Outcome = ParseOutcome::UsageError,
         .Problem = "option '--report' needs a file name"},
        {.Name = "ReportMissingArgument", .Arguments = {"in", "--report"}, .Outcome = ParseOutcome::UsageError,
         .Problem = "option '--report' requires an argument"},
        {.Name = "ReportHasNoShortForm", .Arguments = {"-r", "x", "in"}, .Outcome = ParseOutcome::UsageError,
         .Problem = "invalid option -- 'r'"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        // getopt_long reorders the vector and hands out pointers into its strings.
        std::vector<std::string> Words = R.Arguments;
        // Stands in for argv[0], so even the row without arguments passes a count of 1. It has to
        // go in before the pointers are taken, since inserting moves the strings.
        Words.insert(Words.begin(), "uuvorn");
        std::vector<char*> Vector;
        // By reference, because the pointers must lead to the strings in Words; a copy would be
        // gone after its pass through the loop.
        for (std::string& Word : Words)
            Vector.push_back(Word.data());
        // Ends the vector as argv ends in main. The null is not part of the count, which comes
        // from Words: "-d out in" gives a count of 4 and 5 pointers.
        Vector.push_back(nullptr);
        ProgramOptions Options;
        // Starting from the opposite value makes the later check work both ways: a row expecting
        // false passes only if the parse clears the flag, one expecting true only if it sets it.
        Options.Quiet = !R.Quiet;  // a parse must start from no option at all
        ParseOutcome Outcome = ParseOptions(static_cast<int>(Words.size()), Vector.data(), Options);
        // A mismatch ends the whole test, not just this row, as the checks below depend on the
        // outcome.
        ASSERT_STREQ(OutcomeName(Outcome), OutcomeName(R.Outcome));
        if (Outcome == ParseOutcome::UsageError || Outcome == ParseOutcome::NoFile) {
            EXPECT_EQ(std::string(Options.Problem.View()), R.Problem);
        }
        // Options without a FILE still count: the run reads standard input with them.
        if (Outcome != ParseOutcome::Run && Outcome != ParseOutcome::NoFile)
            continue;
        // Copies the operands out as strings, so that text and order are compared rather than
        // addresses. A count of 0 gives an empty list.
        std::vector<std::string> Names(Options.Names, Options.Names + Options.NameCount);
        EXPECT_EQ(Names, R.Names);
        // A null folder means that no -d was given, which is different from an empty name, so the
        // pointer itself is checked.
        if (R.Folder == nullptr) {
            EXPECT_EQ(Options.Folder, nullptr);
        } else {
            // Compares characters: the parsed pointer and the row's literal are different
            // addresses even when the text is the same.
            EXPECT_STREQ(Options.Folder, R.Folder);
        }
        EXPECT_EQ(Options.NoClobber, R.NoClobber);
        EXPECT_EQ(Options.LongNames, R.LongNames);
        EXPECT_EQ(Options.Quiet, R.Quiet);
        EXPECT_EQ(Options.TestRun, R.TestRun);
        // Handled like the folder: null stands for no --report, while "-" is an ordinary value
        // that must arrive unchanged.
        if (R.Report == nullptr) {
            EXPECT_EQ(Options.ReportName, nullptr);
        } else {
            EXPECT_STREQ(Options.ReportName, R.Report);
        }
    }
}

}  // namespace
