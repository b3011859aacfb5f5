// Runs the built binary on every folder of the cases directory.
//
// A case is a folder: input/ is copied into a fresh scratch folder, the binary runs there with
// the arguments of `args` (default: IN.UUE; `noargs`: none) and the environment of `env`
// (default: LC_ALL=C only), and then stdout (`stdout.exact` byte for byte, or `stdout.glob`
// line by line, `*` matching any run and `?` any one character), the exit code (`exit`,
// default 0) and the folder's whole content (`expected/`, byte for byte, no stray and no
// missing entry) must match. An expected name holding `*` or `?` stands for exactly one file
// whose name matches it, for names made from the clock. An optional `mtime` file holds lines
// "NAME SECONDS" for files whose modification time must be exactly that. Standard input is
// /dev/null, or the file `stdin.file` opened for it, or the bytes of `stdin.pipe` fed through a
// pipe; standard error must equal `stderr.exact` (absent: stay empty).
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

bool IsPattern(const std::string& Name)
{
    return Name.find_first_of("*?") != std::string::npos;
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
    Arguments.insert(Arguments.begin(), UUVORN_BINARY);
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

void CheckStdout(const fs::path& CaseDir, const std::string& Actual)
{
    std::string Expected;
    if (ReadFile(CaseDir / "stdout.exact", Expected)) {
        EXPECT_EQ(Visible(Actual), Visible(Expected)) << "stdout differs";
        return;
    }
    ASSERT_TRUE(ReadFile(CaseDir / "stdout.glob", Expected))
        << "case has neither stdout.exact nor stdout.glob";
    std::vector<std::string> Patterns = SplitOutput(Expected);
    std::vector<std::string> Lines = SplitOutput(Actual);
    bool Same = Patterns.size() == Lines.size();
    for (size_t I = 0; Same && I < Lines.size(); ++I)
        Same = GlobMatch(Patterns[I].c_str(), Lines[I].c_str());
    EXPECT_TRUE(Same) << "stdout does not match stdout.glob\nexpected:\n"
                      << Visible(Expected) << "\nactual:\n" << Visible(Actual);
}

// Pairs every actual entry with an expected one; literal names first, then patterns.
void CheckTree(const fs::path& ExpectedRoot, const fs::path& Folder)
{
    std::map<std::string, bool> Expected = ListTree(ExpectedRoot);
    std::map<std::string, bool> Actual = ListTree(Folder);
    std::vector<std::string> Patterns;
    for (const auto& [Name, IsDirectory] : Expected) {
        if (IsPattern(Name)) {
            Patterns.push_back(Name);
            continue;
        }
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
    // match the same names (such as ????????.TMP and ????????*.TMP) pair up right.
    for (const std::string& Pattern : Patterns) {
        std::string Want;
        ReadFile(ExpectedRoot / Pattern, Want);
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

class CaseRunner : public testing::TestWithParam<std::string> {};

TEST_P(CaseRunner, Run)
{
    const fs::path CaseDir = fs::path(UUVORN_CASES) / GetParam();
    const fs::path Parent = MakeScratch();
    ASSERT_FALSE(Parent.empty()) << "cannot make a scratch folder";
    const fs::path Folder = Parent / "run";
    fs::create_directory(Folder);
    if (fs::exists(CaseDir / "input"))
        fs::copy(CaseDir / "input", Folder, fs::copy_options::recursive);

    StandardInput Input;
    if (fs::exists(CaseDir / "stdin.file"))
        Input.FromFile = (CaseDir / "stdin.file").string();
    Input.Piped = ReadFile(CaseDir / "stdin.pipe", Input.Bytes);
    RunResult Result = RunBinary(Folder, ReadArguments(CaseDir), ReadEnvironment(CaseDir), Input);
    ASSERT_FALSE(Result.TimedOut) << "no end after " << TimeoutSeconds << " s; kept " << Parent;

    CheckStdout(CaseDir, Result.Stdout);
    EXPECT_EQ(Result.ExitCode, ExpectedExit(CaseDir)) << "exit code";
    std::string ExpectedStderr;
    ReadFile(CaseDir / "stderr.exact", ExpectedStderr);
    EXPECT_EQ(Result.Stderr, ExpectedStderr) << "stderr";
    CheckTree(CaseDir / "expected", Folder);
    CheckTimes(CaseDir, Folder);
    std::map<std::string, bool> Around = ListTree(Parent);
    Around.erase("run");
    for (const auto& Entry : Around)
        if (Entry.first.rfind("run/", 0) != 0)
            ADD_FAILURE() << "written outside the folder: " << Entry.first;

    if (HasFailure()) {
        std::printf("kept the folder of the failed case: %s\n", Folder.c_str());
        return;
    }
    std::error_code Error;
    fs::remove_all(Parent, Error);
}

// Case folder names are already UpperCamelCase identifiers.
std::string CaseName(const testing::TestParamInfo<std::string>& Info)
{
    return Info.param;
}

// "e2e" is the instantiation name so that `ctest -R e2e` selects every case.
INSTANTIATE_TEST_SUITE_P(EndToEnd, CaseRunner, testing::ValuesIn(CaseNames()), CaseName);

}  // namespace
