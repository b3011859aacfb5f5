// Arbitrary command lines: the data cut at NUL bytes into at most eight arguments, parsed and
// run (RunProgram) on an in-memory platform holding two inputs, an output folder, a file an
// output would replace and standard input.
//
// The parse is checked against a model of getopt_long's rules written out here (options before
// or among the names, "--", combined short options, "-d" attached or separate, long options
// abbreviated, with "=" or a separate argument), and the run against what the outcome promises:
// exit status 2 exactly for a usage error or no argument, for -t and -c (this platform has no
// private folder) and for a report that names a folder, an input or an entry name of the run,
// with nothing written; --help and
// --version on the console only; for a run, status 0 or 1, a not-found line for each name that
// is no file, outputs inside the folder of -d only, no existing file replaced under -n, upper
// case 8.3 names without -l, no banner under -q, a report that ends with its summary and the
// exit status; the heap balanced whatever happened.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "MemoryPlatform.h"
#include "app/Options.h"
#include "app/RunDecoder.h"

namespace {

constexpr size_t MostArguments = 8;

struct ModelOptions {
    ParseOutcome Outcome = ParseOutcome::Run;
    bool HaveFolder = false;
    std::string Folder;
    bool NoClobber = false, LongNames = false, Quiet = false, ToStandardOutput = false, TestRun = false;
    bool HaveReport = false;
    std::string Report;
    std::vector<std::string> Names;
};

// getopt_long on ":d:nlqcthV" and the nine long options, permuting, then ParseOptions' own checks.
ModelOptions ModelParse(const std::vector<std::string>& Arguments)
{
    static const char* const Longs[] = {"directory", "no-clobber", "long-names", "quiet", "stdout",
                                        "test", "help", "version", "report"};
    static const char Kinds[] = "dnlqcthVR";   // in the order of Longs; R: --report, no short form
    static const char Shorts[] = "dnlqcthV";
    ModelOptions Model;
    if (Arguments.empty()) {
        Model.Outcome = ParseOutcome::NoArguments;
        return Model;
    }
    bool Help = false, Version = false;
    auto Set = [&](char C) {
        Model.NoClobber = Model.NoClobber || C == 'n';
        Model.LongNames = Model.LongNames || C == 'l';
        Model.Quiet = Model.Quiet || C == 'q';
        Model.ToStandardOutput = Model.ToStandardOutput || C == 'c';
        Model.TestRun = Model.TestRun || C == 't';
        Help = Help || C == 'h';
        Version = Version || C == 'V';
    };
    auto Error = [&] {
        Model.Outcome = ParseOutcome::UsageError;
        return Model;
    };
    for (size_t I = 0; I < Arguments.size(); ++I) {
        const std::string& Argument = Arguments[I];
        if (Argument == "--") {
            Model.Names.insert(Model.Names.end(), Arguments.begin() + static_cast<long>(I) + 1, Arguments.end());
            break;
        }
        if (Argument.size() < 2 || Argument[0] != '-') {
            Model.Names.push_back(Argument);
            continue;
        }
        if (Argument[1] == '-') {
            std::string Body = Argument.substr(2);
            size_t Equals = Body.find('=');
            std::string Name = Body.substr(0, Equals);
            int Match = -1, Prefixes = 0;
            for (int K = 0; K < 9; ++K) {
                if (Name == Longs[K]) {
                    Match = K;
                    Prefixes = 1;
                    break;
                }
                if (std::strncmp(Longs[K], Name.c_str(), Name.size()) == 0) {
                    Match = K;
                    ++Prefixes;
                }
            }
            if (Prefixes != 1)
                return Error();  // unknown or ambiguous
            char C = Kinds[Match];
            if (C != 'd' && C != 'R') {
                if (Equals != std::string::npos)
                    return Error();  // an argument for an option that takes none
                Set(C);
                continue;
            }
            std::string& Value = C == 'd' ? Model.Folder : Model.Report;
            if (Equals != std::string::npos)
                Value = Body.substr(Equals + 1);
            else if (I + 1 < Arguments.size())
                Value = Arguments[++I];
            else
                return Error();
            (C == 'd' ? Model.HaveFolder : Model.HaveReport) = true;
            continue;
        }
        for (size_t J = 1; J < Argument.size(); ++J) {
            char C = Argument[J];
            if (std::strchr(Shorts, C) == nullptr)
                return Error();
            if (C != 'd') {
                Set(C);
                continue;
            }
            if (J + 1 < Argument.size())
                Model.Folder = Argument.substr(J + 1);
            else if (I + 1 < Arguments.size())
                Model.Folder = Arguments[++I];
            else
                return Error();
            Model.HaveFolder = true;
            break;
        }
    }
    if (Help) {
        Model.Outcome = ParseOutcome::Help;
        return Model;
    }
    if (Version) {
        Model.Outcome = ParseOutcome::Version;
        return Model;
    }
    size_t Standard = 0;
    for (const std::string& Name : Model.Names)
        Standard += Name == "-" ? 1 : 0;
    if (Standard > 1 || (Model.HaveFolder && Model.Folder.empty()))
        return Error();
    if (Model.HaveReport && (Model.Report.empty() || (Model.Report == "-" && Model.ToStandardOutput)))
        return Error();
    if (Model.Names.empty())
        Model.Outcome = ParseOutcome::NoFile;
    return Model;
}

std::string Upper(std::string Text)
{
    for (char& C : Text)
        if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - 'a' + 'A');
    return Text;
}

std::vector<std::string> Lines(std::string_view Text)
{
    std::vector<std::string> Out;
    for (;;) {
        size_t End = Text.find('\n');
        Out.emplace_back(Text.substr(0, End));
        if (End == std::string_view::npos)
            return Out;
        Text.remove_prefix(End + 1);
    }
}

void CheckParse(const std::vector<std::string>& Arguments, const ModelOptions& Model)
{
    // A vector as main gets it, the program name first; getopt_long reorders it.
    std::vector<std::string> Copies(Arguments);
    std::vector<char*> Vector;
    char ProgramName[] = "uuvorn";
    Vector.push_back(ProgramName);
    for (std::string& Copy : Copies)
        Vector.push_back(Copy.data());
    Vector.push_back(nullptr);
    ProgramOptions Options;
    ParseOutcome Outcome = ParseOptions(static_cast<int>(Vector.size() - 1), Vector.data(), Options);
    FUZZ_CHECK(Outcome == Model.Outcome, "parse outcome " + std::to_string(static_cast<int>(Outcome)) + ", model "
                   + std::to_string(static_cast<int>(Model.Outcome)));
    if (Outcome == ParseOutcome::UsageError)
        FUZZ_CHECK(Options.Problem.Length > 0, "a usage error without a word");
    if (Outcome != ParseOutcome::Run)
        return;
    FUZZ_CHECK((Options.Folder != nullptr) == Model.HaveFolder, "folder given");
    if (Model.HaveFolder)
        FUZZ_CHECK(Options.Folder == Model.Folder, Options.Folder);
    FUZZ_CHECK(Options.NoClobber == Model.NoClobber && Options.LongNames == Model.LongNames
                   && Options.Quiet == Model.Quiet && Options.TestRun == Model.TestRun, "flags");
    FUZZ_CHECK((Options.ReportName != nullptr) == Model.HaveReport, "report given");
    if (Model.HaveReport)
        FUZZ_CHECK(Options.ReportName == Model.Report, Options.ReportName);
    FUZZ_CHECK(Options.NameCount == static_cast<int>(Model.Names.size()), "number of names");
    for (int I = 0; I < Options.NameCount; ++I)
        FUZZ_CHECK(Options.Names[I] == Model.Names[static_cast<size_t>(I)], Options.Names[I]);
}

void SetUp(MemoryPlatform& System)
{
    System.Files["A.UUE"].Bytes = "begin 644 hello.txt\n-:&5L;&\\L('=O<FQD\"@``\n`\nend\n";
    System.Files["B.UUE"].Bytes = "no encoding in here\n";
    System.Files["OUT"].Directory = true;
    System.Files["HELLO.TXT"].Bytes = "there before the run\n";
    System.Files["OUT/HELLO.TXT"].Bytes = "there before the run too\n";
    System.StandardInput = "begin 644 Piped.Text\n,9G)O;2!A('!I<&4*\n`\nend\n";
}

void CheckRun(const std::vector<std::string>& Arguments, const ModelOptions& Given)
{
    // Standard input here is no terminal: with no FILE the run reads it, as if "-" were named.
    ModelOptions Model = Given;
    if (Model.Outcome == ParseOutcome::NoArguments || Model.Outcome == ParseOutcome::NoFile) {
        Model.Outcome = ParseOutcome::Run;
        Model.Names = {"-"};
    }
    MemoryPlatform System;
    SetUp(System);
    const std::map<std::string, MemoryPlatform::File> Before = System.Files;
    std::vector<const char*> Vector;
    for (const std::string& Argument : Arguments)
        Vector.push_back(Argument.c_str());
    int Exit = RunProgram(System, static_cast<int>(Vector.size()), Vector.data());

    FUZZ_CHECK(System.Taken == 0 && System.Blocks == 0, "heap balance: " + std::to_string(System.Taken) + " bytes in "
                   + std::to_string(System.Blocks) + " blocks still taken");
    FUZZ_CHECK(Exit >= 0 && Exit <= 2, "exit status " + std::to_string(Exit));
    bool FolderMissing = Model.Outcome == ParseOutcome::Run && Model.HaveFolder
        && !(Before.count(Model.Folder) && Before.at(Model.Folder).Directory);
    bool Usage = Model.Outcome == ParseOutcome::UsageError || Model.Outcome == ParseOutcome::NoArguments;
    // The in-memory platform has no private folder: -t and -c are refused there, before
    // anything is written. A report is refused where it names a folder, is an input of the run
    // (by name, "./" aside; this platform has one name per file), or has a name the run gives
    // its own entries. (This platform tells no file's size, so an existing file is never read
    // to see whether it is an earlier report: it is written as a device would be.)
    auto Plain = [](std::string Name) {
        while (Name.size() > 2 && Name.compare(0, 2, "./") == 0)
            Name.erase(0, 2);
        return Name;
    };
    auto RunEntryName = [&](const std::string& Name) {
        size_t Slash = Name.find_last_of("/\\");
        std::string Leaf = Upper(Slash == std::string::npos ? Name : Name.substr(Slash + 1));
        if (Leaf.rfind(".UUVORN-", 0) == 0)
            return true;
        if (Leaf.size() != 12 || Leaf.compare(8, 4, ".TMP") != 0)
            return false;
        return Leaf.find_first_not_of("0123456789ABCDEF") == 8;
    };
    bool NamedInput = false;
    for (const std::string& Name : Model.Names)
        NamedInput = NamedInput || (Name != "-" && Plain(Name) == Plain(Model.Report));
    bool ReportRefused = Model.HaveReport && Model.Report != "-"
        && (NamedInput || RunEntryName(Model.Report) || (Before.count(Model.Report) && Before.at(Model.Report).Directory));
    bool Refused = Model.Outcome == ParseOutcome::Run && !FolderMissing
        && (Model.TestRun || Model.ToStandardOutput || ReportRefused);
    FUZZ_CHECK((Exit == 2) == (Usage || FolderMissing || Refused), "exit status " + std::to_string(Exit));
    bool Decodes = Model.Outcome == ParseOutcome::Run && !FolderMissing && !Refused;
    if (!Decodes) {
        FUZZ_CHECK(System.Files.size() == Before.size() && System.Created.empty(), "files written without a run");
        for (const auto& [Name, File] : Before)
            FUZZ_CHECK(System.Files.count(Name) && System.Files.at(Name).Bytes == File.Bytes, "changed: " + Name);
    }
    switch (Model.Outcome) {
    case ParseOutcome::NoArguments:
    case ParseOutcome::NoFile:
        FUZZ_CHECK(false, "no FILE was taken for standard input");
        return;
    case ParseOutcome::UsageError:
        FUZZ_CHECK(System.Console.empty(), "console after a usage error: " + System.Console.front());
        FUZZ_CHECK(System.ErrorLines.size() == 2 && System.ErrorLines[0].substr(0, 8) == "uuvorn: "
                       && System.ErrorLines[1] == "uuvorn: try 'uuvorn --help' for more information",
                   "the usage error lines");
        return;
    case ParseOutcome::Help:
        FUZZ_CHECK(System.ErrorLines.empty() && Exit == 0, "help on standard error");
        FUZZ_CHECK(System.Console == Lines(HelpText), "help text");
        return;
    case ParseOutcome::Version:
        FUZZ_CHECK(System.ErrorLines.empty() && Exit == 0, "version on standard error");
        FUZZ_CHECK(System.Console.size() == 1 && System.Console[0].substr(0, 7) == "uuvorn ", "version line");
        return;
    case ParseOutcome::Run:
        break;
    }
    if (Refused) {
        FUZZ_CHECK(System.Console.empty() && System.ErrorLines.size() == 1
                       && System.ErrorLines[0].substr(0, 8) == "uuvorn: ", "the refusal line");
        return;
    }
    if (FolderMissing) {
        FUZZ_CHECK(System.Console.empty(), "console before the folder was checked: " + System.Console.front());
        FUZZ_CHECK(Model.ToStandardOutput
                       || (System.ErrorLines.size() == 1
                           && System.ErrorLines[0].substr(0, 10 + Model.Folder.size()) == "uuvorn: " + Model.Folder + ": "),
                   "the missing folder line");
        return;
    }

    // A name that is no file, before the run or after it, gets its not-found line and the
    // status 1; a name that was a file gets none. (An output of the run may become a later
    // input: a name is looked up when its turn comes.)
    auto IsFile = [](const std::map<std::string, MemoryPlatform::File>& Files, const std::string& Name) {
        auto Found = Files.find(Name);
        return Found != Files.end() && !Found->second.Directory;
    };
    // With -c the console lines go to standard error, mixed with the problems said there: the
    // lines are checked on runs without it.
    static const std::vector<std::string> NoLines;
    bool ConsoleOnError = Model.ToStandardOutput || Model.Report == "-";
    const std::vector<std::string>& Shown = ConsoleOnError ? NoLines : System.Console;
    bool Missing = false;
    for (const std::string& Name : Model.Names) {
        if (Name == "-" || IsFile(Before, Name) || IsFile(System.Files, Name))
            continue;
        Missing = true;
        bool Reported = false;
        for (const std::string& Line : Shown)
            Reported = Reported || Line == "File " + Upper(Name) + " not found";
        FUZZ_CHECK(Reported || ConsoleOnError, "no not-found line for " + Name);
    }
    if (Missing)
        FUZZ_CHECK(Exit == 1, "exit status 0 with an input missing");
    for (const std::string& Line : Shown) {
        if (Line.substr(0, 5) != "File " || Line.size() < 15 || Line.substr(Line.size() - 10) != " not found")
            continue;
        bool Named = false;
        for (const std::string& Name : Model.Names)
            Named = Named || (Name != "-" && !IsFile(Before, Name) && Line == "File " + Upper(Name) + " not found");
        FUZZ_CHECK(Named, "not-found line for no missing name: " + Line);
    }
    for (const std::string& Line : Shown) {
        bool Banner = Line.substr(0, 7) == "UU VORN" || Line.substr(0, 3) == " \xFE ";
        FUZZ_CHECK(!Model.Quiet || !Banner, "quiet run printed: " + Line);
    }
    std::string Prefix = Model.HaveFolder ? Model.Folder + "/" : "";
    for (const std::string& Name : System.Created) {
        FUZZ_CHECK(Name.substr(0, Prefix.size()) == Prefix, "created outside the folder: " + Name);
        std::string Leaf = Name.substr(Prefix.size());
        FUZZ_CHECK(!Leaf.empty() && Leaf.find('/') == std::string::npos, "created outside the folder: " + Name);
        // A final output is written under a .uuvorn- entry of its folder and renamed.
        if (!Model.LongNames && Leaf.rfind(".uuvorn-", 0) != 0)
            FUZZ_CHECK(Leaf.size() <= 12 && Upper(Leaf) == Leaf, "not an 8.3 name: " + Name);
    }
    for (const auto& [Name, File] : Before) {
        bool Input = false;
        for (const std::string& Named : Model.Names)
            Input = Input || Named == Name;
        // The report goes where it is told, as a shell's > would.
        if ((Input || Model.NoClobber) && !(Model.HaveReport && Name == Model.Report))
            FUZZ_CHECK(System.Files.count(Name) && System.Files.at(Name).Bytes == File.Bytes, "replaced: " + Name);
    }
    // The report ends with its summary, which tells the exit status.
    if (Model.HaveReport) {
        const std::string* Report = Model.Report == "-" ? &System.StandardOutput
            : System.Files.count(Model.Report) ? &System.Files.at(Model.Report).Bytes : nullptr;
        std::string Tail = "\"exit_status\":" + std::to_string(Exit) + "}\n";
        FUZZ_CHECK(Report != nullptr && Report->size() >= Tail.size()
                       && Report->compare(Report->size() - Tail.size(), Tail.size(), Tail) == 0,
                   "the report's summary");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    std::vector<std::string> Arguments;
    std::string_view Rest(reinterpret_cast<const char*>(Data), Size);
    while (!Rest.empty() && Arguments.size() < MostArguments) {
        size_t End = Rest.find('\0');
        Arguments.emplace_back(Rest.substr(0, End));
        Rest = End == std::string_view::npos ? std::string_view() : Rest.substr(End + 1);
    }
    ModelOptions Model = ModelParse(Arguments);
    CheckParse(Arguments, Model);
    CheckRun(Arguments, Model);
    return 0;
}
