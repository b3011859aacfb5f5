// Runs the built binary on every folder of the cases directory.
//
// A case is a folder: input/ is copied into a fresh scratch folder, the binary runs there with
// the arguments of `args` (default: IN.UUE; `noargs`: none) and the environment of `env`
// (default: LC_ALL=C only), and then stdout (`stdout.exact` byte for byte, or `stdout.glob`
// line by line, `*` matching any run and `?` any one character), the exit code (`exit`,
// default 0) and the folder's whole content (`expected/`, byte for byte, no stray and no
// missing entry) must match. `expected.patterns` lists the expected files whose names cannot
// be file names in the repository, "NAME<TAB>FILE" a line with the content in FILE: a name
// holding `*` or `?` stands for exactly one file whose name matches it (names made from the
// clock), any other for itself. An optional `mtime` file holds lines "NAME SECONDS" for files
// whose modification time must be exactly that. Standard input is /dev/null, or the file
// `stdin.file` opened for it, or the bytes of `stdin.pipe` fed through a pipe; standard error
// must equal `stderr.exact`, or match `stderr.glob` (absent: stay empty).
//
// With UUVORN_E2E_SYSTEM=windows in its environment the runner checks a Windows build, started
// as UUVORN_E2E_LAUNCHER UUVORN_E2E_BINARY (wine and uuvorn.exe). What differs on Windows is
// derived from the same expectations: console lines end in CR LF and keep the code page 437
// glyphs whatever the locale, and a name's code page 437 bytes are stored as the characters
// they stand for (Wine writes them in UTF-8).
//
// The scratch folder sits alone inside a watched parent folder, so an output that escapes
// the folder (a name like ../x) shows as a stray entry of the parent. A failed case keeps
// both folders and prints where they are.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int TimeoutSeconds = 30;

// The build under test and the system it was built for.
struct Target {
    std::string Launcher;  // started with the binary as its first argument; "" = none
    std::string Binary;
    bool Windows = false;
};

const Target& TheTarget()
{
    static const Target Chosen = [] {
        Target T;
        const char* Binary = std::getenv("UUVORN_E2E_BINARY");
        const char* Launcher = std::getenv("UUVORN_E2E_LAUNCHER");
        const char* System = std::getenv("UUVORN_E2E_SYSTEM");
        T.Binary = Binary != nullptr && *Binary != '\0' ? Binary : UUVORN_BINARY;
        T.Launcher = Launcher != nullptr ? Launcher : "";
        T.Windows = System != nullptr && std::string(System) == "windows";
        return T;
    }();
    return Chosen;
}

// Code page 437 bytes 128 to 255 as the UTF-8 of their characters: how a name made on Windows
// reaches the disk under Wine.
constexpr const char* Cp437High[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};

// The name an expected name has on the disk of the target.
std::string DiskName(const std::string& Name)
{
    if (!TheTarget().Windows)
        return Name;
    std::string Out;
    for (unsigned char Byte : Name)
        Out += Byte < 128 ? std::string(1, static_cast<char>(Byte)) : std::string(Cp437High[Byte - 128]);
    return Out;
}

std::string ReplaceAll(std::string Text, const std::string& From, const std::string& To)
{
    for (size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size()))
        Text.replace(At, From.size(), To);
    return Text;
}

// The console a Windows build prints where the POSIX build prints Expected.
std::string WindowsConsole(const std::string& Expected, bool Utf8Locale)
{
    std::string Text = Expected;
    if (Utf8Locale)
        Text = ReplaceAll(ReplaceAll(Text, "\u2500", "\xC4"), "\u25A0", "\xFE");
    return ReplaceAll(Text, "\n", "\r\n");
}

std::vector<std::string> CaseNames()
{
    std::vector<std::string> Names;
    std::error_code Error;
    for (const fs::directory_entry& Entry : fs::directory_iterator(UUVORN_CASES, Error))
        if (Entry.is_directory())
            Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

bool ReadFile(const fs::path& Path, std::string& Bytes)
{
    std::ifstream Stream(Path, std::ios::binary);
    if (!Stream)
        return false;
    std::ostringstream Buffer;
    Buffer << Stream.rdbuf();
    Bytes = Buffer.str();
    return true;
}

// Lines of a small text file, without their line ends; a last empty line is dropped.
std::vector<std::string> SplitLines(const std::string& Text)
{
    std::vector<std::string> Lines;
    size_t Start = 0;
    while (Start < Text.size()) {
        size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
            End = Text.size();
        Lines.push_back(Text.substr(Start, End - Start));
        Start = End + 1;
    }
    return Lines;
}

// Every piece between line feeds, the empty one after a final line feed included, so that a
// missing or extra line end at the end of the output shows as a difference.
std::vector<std::string> SplitOutput(const std::string& Text)
{
    std::vector<std::string> Lines;
    size_t Start = 0;
    for (;;) {
        size_t End = Text.find('\n', Start);
        if (End == std::string::npos) {
            Lines.push_back(Text.substr(Start));
            return Lines;
        }
        Lines.push_back(Text.substr(Start, End - Start));
        Start = End + 1;
    }
}

bool GlobMatch(const char* Pattern, const char* Text)
{
    if (*Pattern == '\0')
        return *Text == '\0';
    if (*Pattern == '*') {
        for (const char* Rest = Text;; ++Rest) {
            if (GlobMatch(Pattern + 1, Rest))
                return true;
            if (*Rest == '\0')
                return false;
        }
    }
    if (*Text == '\0')
        return false;
    if (*Pattern != '?' && *Pattern != *Text)
        return false;
    return GlobMatch(Pattern + 1, Text + 1);
}

// Makes the bytes of a console line readable in a failure message.
std::string Visible(const std::string& Bytes)
{
    std::string Out;
    for (unsigned char Byte : Bytes) {
        if (Byte >= 32 && Byte < 127 && Byte != '\\') {
            Out += static_cast<char>(Byte);
            continue;
        }
        char Escape[8];
        std::snprintf(Escape, sizeof Escape, "\\x%02X", Byte);
        Out += Escape;
    }
    return Out;
}

struct RunResult {
    std::string Stdout;   // everything the binary wrote to standard output
    std::string Stderr;   // everything it wrote to standard error
    int ExitCode = -1;    // exit status, or -1 when it did not exit normally
    bool TimedOut = false;
};

std::vector<char*> PointerList(std::vector<std::string>& Strings)
{
    std::vector<char*> Pointers;
    for (std::string& Text : Strings)
        Pointers.push_back(Text.data());
    Pointers.push_back(nullptr);
    return Pointers;
}

// Reads both pipes to their end, or until the time runs out.
void Drain(int OutFd, int ErrFd, RunResult& Result)
{
    pollfd Fds[2] = {{OutFd, POLLIN, 0}, {ErrFd, POLLIN, 0}};
    std::string* Sinks[2] = {&Result.Stdout, &Result.Stderr};
    int Open = 2;
    while (Open > 0) {
        int Ready = poll(Fds, 2, TimeoutSeconds * 1000);
        if (Ready == 0) {
            Result.TimedOut = true;
            return;
        }
        if (Ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int I = 0; I < 2; ++I) {
            if (Fds[I].fd < 0 || Fds[I].revents == 0)
                continue;
            char Buffer[4096];
            ssize_t Got = read(Fds[I].fd, Buffer, sizeof Buffer);
            if (Got > 0) {
                Sinks[I]->append(Buffer, static_cast<size_t>(Got));
                continue;
            }
            if (Got < 0 && errno == EINTR)
                continue;
            Fds[I].fd = -1;
            --Open;
        }
    }
}

// Runs the binary without a shell, in Folder, with exactly the given arguments and environment.
// Standard input of a run: /dev/null, a file opened for it, or bytes fed through a pipe.
struct StandardInput {
    std::string FromFile;  // a path, or empty
    bool Piped = false;
    std::string Bytes;     // what the pipe carries; small enough for the pipe's buffer
};

RunResult RunBinary(const fs::path& Folder, std::vector<std::string> Arguments,
                    std::vector<std::string> Environment, const StandardInput& Input)
{
    RunResult Result;
    Arguments.insert(Arguments.begin(), TheTarget().Binary);
    if (!TheTarget().Launcher.empty())
        Arguments.insert(Arguments.begin(), TheTarget().Launcher);
    std::vector<char*> Argv = PointerList(Arguments);
    std::vector<char*> Envp = PointerList(Environment);
    std::string FolderText = Folder.string();

    int OutPipe[2];
    int ErrPipe[2];
    if (pipe(OutPipe) != 0)
        return Result;
    if (pipe(ErrPipe) != 0) {
        close(OutPipe[0]);
        close(OutPipe[1]);
        return Result;
    }
    int InPipe[2] = {-1, -1};
    if (Input.Piped && pipe(InPipe) != 0)
        return Result;
    pid_t Child = fork();
    if (Child == 0) {
        dup2(OutPipe[1], 1);
        dup2(ErrPipe[1], 2);
        close(OutPipe[0]);
        close(OutPipe[1]);
        close(ErrPipe[0]);
        close(ErrPipe[1]);
        if (Input.Piped) {
            dup2(InPipe[0], 0);
            close(InPipe[0]);
            close(InPipe[1]);
        } else {
            int In = open(Input.FromFile.empty() ? "/dev/null" : Input.FromFile.c_str(), O_RDONLY);
            if (In >= 0)
                dup2(In, 0);
        }
        if (chdir(FolderText.c_str()) != 0)
            _exit(126);
        execve(Argv[0], Argv.data(), Envp.data());
        _exit(127);
    }
    close(OutPipe[1]);
    close(ErrPipe[1]);
    if (Input.Piped) {
        close(InPipe[0]);
        if (Child > 0 && write(InPipe[1], Input.Bytes.data(), Input.Bytes.size()) < 0)
            ADD_FAILURE() << "cannot feed standard input";
        close(InPipe[1]);
    }
    if (Child > 0)
        Drain(OutPipe[0], ErrPipe[0], Result);
    close(OutPipe[0]);
    close(ErrPipe[0]);
    if (Child < 0)
        return Result;
    if (Result.TimedOut)
        kill(Child, SIGKILL);
    int Status = 0;
    while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(Status))
        Result.ExitCode = WEXITSTATUS(Status);
    return Result;
}

// Relative path -> is it a directory, for everything under Root (symbolic links not followed).
std::map<std::string, bool> ListTree(const fs::path& Root)
{
    std::map<std::string, bool> Entries;
    std::error_code Error;
    for (auto It = fs::recursive_directory_iterator(Root, Error);
         It != fs::recursive_directory_iterator(); It.increment(Error)) {
        bool IsDirectory = It->is_directory() && !It->is_symlink();
        Entries[fs::relative(It->path(), Root).generic_string()] = IsDirectory;
    }
    return Entries;
}

std::vector<std::string> ReadArguments(const fs::path& CaseDir)
{
    if (fs::exists(CaseDir / "noargs"))
        return {};
    std::string Text;
    if (!ReadFile(CaseDir / "args", Text))
        return {"IN.UUE"};
    return SplitLines(Text);
}

std::vector<std::string> ReadEnvironment(const fs::path& CaseDir)
{
    std::string Text;
    if (!ReadFile(CaseDir / "env", Text))
        return {"LC_ALL=C"};
    return SplitLines(Text);
}

bool Utf8Locale(const std::vector<std::string>& Environment)
{
    for (const std::string& Entry : Environment)
        if (Entry.find("UTF-8") != std::string::npos)
            return true;
    return false;
}

// What the launcher needs besides the case's environment. The locale does not choose
// anything on Windows; under Wine it decides how names are written to the disk, so it is UTF-8.
// TMPDIR is POSIX's (a case's relative one would lead Wine's own server astray): a Windows
// build makes its private folder of -t in the system's temporary folder.
std::vector<std::string> TargetEnvironment(const std::vector<std::string>& Case)
{
    if (!TheTarget().Windows)
        return Case;
    std::vector<std::string> Out;
    for (const std::string& Entry : Case)
        if (Entry.rfind("LC_", 0) != 0 && Entry.rfind("LANG=", 0) != 0 && Entry.rfind("TMPDIR=", 0) != 0)
            Out.push_back(Entry);
    Out.push_back("LC_ALL=C.UTF-8");
    for (const char* Name : {"PATH", "HOME", "USER", "WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "WINESERVER",
                             "WINELOADER", "XDG_RUNTIME_DIR"})
        if (const char* Value = std::getenv(Name))
            Out.push_back(std::string(Name) + "=" + Value);
    return Out;
}

void CheckStdout(const fs::path& CaseDir, const std::string& Actual, bool Utf8)
{
    std::string Expected;
    // Decoded bytes (-c) are the same on every system: no console form to derive.
    if (ReadFile(CaseDir / "stdout.bytes", Expected)) {
        EXPECT_TRUE(Actual == Expected) << "stdout differs from stdout.bytes: " << Actual.size() << " bytes, "
                                        << Expected.size() << " expected";
        return;
    }
    if (ReadFile(CaseDir / "stdout.exact", Expected)) {
        if (TheTarget().Windows)
            Expected = WindowsConsole(Expected, Utf8);
        EXPECT_EQ(Visible(Actual), Visible(Expected)) << "stdout differs";
        return;
    }
    ASSERT_TRUE(ReadFile(CaseDir / "stdout.glob", Expected))
        << "case has neither stdout.exact nor stdout.glob";
    if (TheTarget().Windows)
        Expected = WindowsConsole(Expected, Utf8);
    std::vector<std::string> Patterns = SplitOutput(Expected);
    std::vector<std::string> Lines = SplitOutput(Actual);
    bool Same = Patterns.size() == Lines.size();
    for (size_t I = 0; Same && I < Lines.size(); ++I)
        Same = GlobMatch(Patterns[I].c_str(), Lines[I].c_str());
    EXPECT_TRUE(Same) << "stdout does not match stdout.glob\nexpected:\n"
                      << Visible(Expected) << "\nactual:\n" << Visible(Actual);
}

struct PatternFile {
    std::string Pattern;  // as the target writes it
    std::string Content;
};

// The lines of expected.patterns, with their contents.
std::vector<PatternFile> ReadPatterns(const fs::path& CaseDir)
{
    std::vector<PatternFile> Patterns;
    std::string Text;
    if (!ReadFile(CaseDir / "expected.patterns", Text))
        return Patterns;
    for (const std::string& Line : SplitLines(Text)) {
        size_t Tab = Line.find('\t');
        PatternFile Entry;
        if (Tab == std::string::npos || !ReadFile(CaseDir / Line.substr(Tab + 1), Entry.Content)) {
            ADD_FAILURE() << "bad line in expected.patterns: " << Visible(Line);
            continue;
        }
        Entry.Pattern = DiskName(Line.substr(0, Tab));
        Patterns.push_back(Entry);
    }
    return Patterns;
}

// Pairs every actual entry with an expected one; the files of expected/ first, then those of
// expected.patterns.
void CheckTree(const fs::path& CaseDir, const fs::path& Folder)
{
    const fs::path ExpectedRoot = CaseDir / "expected";
    std::map<std::string, bool> Expected = ListTree(ExpectedRoot);
    std::map<std::string, bool> Actual = ListTree(Folder);
    for (const auto& [Name, IsDirectory] : Expected) {
        auto Found = Actual.find(Name);
        if (Found == Actual.end()) {
            ADD_FAILURE() << "missing: " << Name;
            continue;
        }
        EXPECT_EQ(Found->second, IsDirectory) << "wrong kind of entry: " << Name;
        if (!IsDirectory && !Found->second) {
            std::string Want;
            std::string Got;
            ReadFile(ExpectedRoot / Name, Want);
            ReadFile(Folder / Name, Got);
            EXPECT_TRUE(Want == Got) << "content differs: " << Name << " (expected "
                                     << Want.size() << " bytes, got " << Got.size() << ")";
        }
        Actual.erase(Found);
    }
    // A pattern takes the matching file of the same content, so that two patterns that
    // match the same names (such as two ????????.TMP) pair up right.
    for (const PatternFile& Entry : ReadPatterns(CaseDir)) {
        const std::string& Pattern = Entry.Pattern;
        const std::string& Want = Entry.Content;
        auto Matching = Actual.end();
        auto Same = Actual.end();
        for (auto It = Actual.begin(); It != Actual.end() && Same == Actual.end(); ++It) {
            if (It->second || !GlobMatch(Pattern.c_str(), It->first.c_str()))
                continue;
            std::string Got;
            ReadFile(Folder / It->first, Got);
            if (Got == Want)
                Same = It;
            else if (Matching == Actual.end())
                Matching = It;
        }
        if (Same != Actual.end()) {
            Actual.erase(Same);
            continue;
        }
        if (Matching == Actual.end()) {
            ADD_FAILURE() << "missing a file matching: " << Pattern;
            continue;
        }
        ADD_FAILURE() << "content differs: " << Matching->first << " (as " << Pattern << ")";
        Actual.erase(Matching);
    }
    for (const auto& [Name, IsDirectory] : Actual)
        ADD_FAILURE() << "stray " << (IsDirectory ? "folder: " : "file: ") << Name;
}

void CheckTimes(const fs::path& CaseDir, const fs::path& Folder)
{
    std::string Text;
    if (!ReadFile(CaseDir / "mtime", Text))
        return;
    for (const std::string& Line : SplitLines(Text)) {
        std::istringstream Fields(Line);
        std::string Name;
        long long Seconds = 0;
        ASSERT_TRUE(Fields >> Name >> Seconds) << "bad mtime line: " << Line;
        Name = DiskName(Name);
        struct stat Info {};
        ASSERT_EQ(stat((Folder / Name).c_str(), &Info), 0) << "no file for mtime: " << Name;
        EXPECT_EQ(static_cast<long long>(Info.st_mtime), Seconds) << "mtime of " << Name;
    }
}

int ExpectedExit(const fs::path& CaseDir)
{
    std::string Text;
    if (!ReadFile(CaseDir / "exit", Text))
        return 0;
    return std::atoi(Text.c_str());
}

fs::path MakeScratch()
{
    const char* Base = std::getenv("TMPDIR");
    std::string Template = std::string(Base && *Base ? Base : "/tmp") + "/uuvorn-e2e-XXXXXX";
    if (mkdtemp(Template.data()) == nullptr)
        return {};
    return Template;
}

// The files a case expects that its input does not hold: the outputs of the run.
std::vector<std::string> OutputNames(const fs::path& CaseDir)
{
    std::vector<std::string> Names;
    std::map<std::string, bool> Input = ListTree(CaseDir / "input");
    for (const auto& [Name, IsDirectory] : ListTree(CaseDir / "expected"))
        if (!IsDirectory && Input.count(Name) == 0)
            Names.push_back(Name);
    return Names;
}

// Runs a case in a fresh folder. With LinkOutputs, each output's name is first taken by a
// symbolic link to a file outside the folder: the run must replace the link, never write
// through it, and end exactly as without it.
void RunCase(const std::string& Name, bool LinkOutputs)
{
    const fs::path CaseDir = fs::path(UUVORN_CASES) / Name;
    const fs::path Parent = MakeScratch();
    ASSERT_FALSE(Parent.empty()) << "cannot make a scratch folder";
    const fs::path Folder = Parent / "run";
    fs::create_directory(Folder);
    if (fs::exists(CaseDir / "input"))
        fs::copy(CaseDir / "input", Folder, fs::copy_options::recursive);
    std::map<std::string, std::string> Targets;  // output name -> the file its link names
    if (LinkOutputs) {
        for (const std::string& Output : OutputNames(CaseDir)) {
            std::string Target = "outside-" + Output;
            std::ofstream(Parent / Target, std::ios::binary) << "outside\n";
            fs::create_symlink(fs::path("..") / Target, Folder / Output);
            Targets[Output] = Target;
        }
        ASSERT_FALSE(Targets.empty()) << "the case has no output to link";
    }

    StandardInput Input;
    if (fs::exists(CaseDir / "stdin.file"))
        Input.FromFile = (CaseDir / "stdin.file").string();
    Input.Piped = ReadFile(CaseDir / "stdin.pipe", Input.Bytes);
    std::vector<std::string> Environment = ReadEnvironment(CaseDir);
    RunResult Result = RunBinary(Folder, ReadArguments(CaseDir), TargetEnvironment(Environment), Input);
    ASSERT_FALSE(Result.TimedOut) << "no end after " << TimeoutSeconds << " s; kept " << Parent;

    // Wine shows a POSIX link as the file it points to and can remove only that file, so
    // there a link must stay and its output get "Can not create"; the rest of the run is not
    // compared.
    bool LinksStay = LinkOutputs && TheTarget().Windows;
    if (!LinksStay) {
        CheckStdout(CaseDir, Result.Stdout, Utf8Locale(Environment));
        EXPECT_EQ(Result.ExitCode, ExpectedExit(CaseDir)) << "exit code";
        CheckTree(CaseDir, Folder);
        CheckTimes(CaseDir, Folder);
    }
    // The system's own words for a reason differ between systems: stderr.glob matches them.
    std::string ExpectedStderr;
    bool Glob = ReadFile(CaseDir / "stderr.glob", ExpectedStderr);
    if (!Glob)
        ReadFile(CaseDir / "stderr.exact", ExpectedStderr);
    if (TheTarget().Windows)
        ExpectedStderr = ReplaceAll(ExpectedStderr, "\n", "\r\n");
    if (Glob)
        EXPECT_TRUE(GlobMatch(ExpectedStderr.c_str(), Result.Stderr.c_str())) << "stderr: " << Result.Stderr;
    else
        EXPECT_EQ(Result.Stderr, ExpectedStderr) << "stderr";
    std::map<std::string, bool> Around = ListTree(Parent);
    Around.erase("run");
    for (const auto& [Output, Target] : Targets) {
        std::string Bytes;
        ReadFile(Parent / Target, Bytes);
        EXPECT_EQ(Bytes, "outside\n") << "written or removed through the link: " << Output;
        Around.erase(Target);
        if (!LinksStay) {
            EXPECT_FALSE(fs::is_symlink(Folder / Output)) << "the link is still there: " << Output;
            continue;
        }
        EXPECT_TRUE(fs::is_symlink(Folder / Output)) << "the link went: " << Output;
        // A name from a form's own header that cannot be used keeps its bytes as UNKNOWN.nnn.
        bool Unknown = false;
        for (const auto& Entry : fs::directory_iterator(Folder))
            Unknown = Unknown || Entry.path().filename().string().rfind("UNKNOWN.", 0) == 0;
        EXPECT_TRUE(Result.Stdout.find(" * Can not create " + Output + "\r\n") != std::string::npos || Unknown)
            << "no \"Can not create\" for " << Output << ", and no UNKNOWN.nnn";
    }
    for (const auto& Entry : Around)
        if (Entry.first.rfind("run/", 0) != 0)
            ADD_FAILURE() << "written outside the folder: " << Entry.first;

    if (testing::Test::HasFailure()) {
        std::printf("kept the folder of the failed case: %s\n", Folder.c_str());
        return;
    }
    std::error_code Error;
    fs::remove_all(Parent, Error);
}

class CaseRunner : public testing::TestWithParam<std::string> {};

TEST_P(CaseRunner, Run)
{
    RunCase(GetParam(), false);
}

// A few cases once more with a link planted at every output's name.
class LinkedOutputs : public testing::TestWithParam<std::string> {};

TEST_P(LinkedOutputs, Run)
{
    RunCase(GetParam(), true);
}

// Case folder names are already UpperCamelCase identifiers.
std::string CaseName(const testing::TestParamInfo<std::string>& Info)
{
    return Info.param;
}

// "e2e" is the instantiation name so that `ctest -R e2e` selects every case.
INSTANTIATE_TEST_SUITE_P(EndToEnd, CaseRunner, testing::ValuesIn(CaseNames()), CaseName);
INSTANTIATE_TEST_SUITE_P(EndToEnd, LinkedOutputs,
                         testing::Values("SingleSeveralFiles", "MultiTwoSections", "MimeUuInTextPart",
                                         "YencPartsShuffledInMailbox", "BinHexFromMacutils", "XxMixedWithUu",
                                         "Base64FromUuencodeM"),
                         CaseName);

}  // namespace
