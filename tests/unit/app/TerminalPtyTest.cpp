// The built program with its standard output on a pseudo-terminal, and on a pipe: on the
// terminal no control character of a name gets through, on the pipe every byte does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "UuTestInput.h"

namespace {

using namespace UuTest;
namespace fs = std::filesystem;

const std::string Hostile[] = {"\x1B]0;owned\x07title.txt", "\x1B[2Jclear.txt", "bell\x07.txt",
                               std::string("nul\0name.txt", 12), "c1\xC2\x9B" "6n.txt", "bad\xFF.txt",
                               "caf\xC3\xA9.txt"};

// Runs the program in Folder with Arguments and the locale, its standard output (and error)
// on a new pseudo-terminal in raw mode, or on a pipe; returns every byte it wrote.
std::string RunProgramOn(const fs::path& Folder, const std::vector<std::string>& Arguments, const char* Locale,
                         bool Terminal)
{
    int Reader = -1, Writer = -1;
    if (Terminal) {
        Reader = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(Reader, 0);
        EXPECT_EQ(grantpt(Reader), 0);
        EXPECT_EQ(unlockpt(Reader), 0);
        Writer = open(ptsname(Reader), O_RDWR | O_NOCTTY);
        termios Mode;
        tcgetattr(Writer, &Mode);
        cfmakeraw(&Mode);  // no line-end translation: the bytes as written
        tcsetattr(Writer, TCSANOW, &Mode);
    } else {
        int Ends[2];
        EXPECT_EQ(pipe(Ends), 0);
        Reader = Ends[0];
        Writer = Ends[1];
    }
    pid_t Child = fork();
    if (Child == 0) {
        if (chdir(Folder.c_str()) != 0)
            _exit(126);
        dup2(Writer, STDOUT_FILENO);
        dup2(Writer, STDERR_FILENO);
        std::vector<char*> Argv;
        Argv.push_back(const_cast<char*>(UUVORN_BINARY));
        for (const std::string& A : Arguments)
            Argv.push_back(const_cast<char*>(A.c_str()));
        Argv.push_back(nullptr);
        std::string LocaleSetting = std::string("LC_ALL=") + Locale;
        char* Environment[] = {LocaleSetting.data(), nullptr};
        execve(UUVORN_BINARY, Argv.data(), Environment);
        _exit(127);
    }
    close(Writer);
    std::string Output;
    char Buffer[4096];
    for (;;) {
        ssize_t Got = read(Reader, Buffer, sizeof(Buffer));
        if (Got <= 0)  // a terminal whose other end closed reports EIO
            break;
        Output.append(Buffer, static_cast<size_t>(Got));
    }
    close(Reader);
    int Status = 0;
    waitpid(Child, &Status, 0);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 1) << "exit status " << Status;
    return Output;
}

class TerminalRun : public testing::Test {
public:
    fs::path Folder;

    void SetUp() override
    {
        char Template[] = "/tmp/uuvorn-pty-XXXXXX";
        ASSERT_NE(mkdtemp(Template), nullptr);
        Folder = Template;
        std::string Input;
        for (const std::string& Name : Hostile)
            Input += EncodeSingle(Name, "bytes of " + Name);
        std::ofstream(Folder / "IN.UUE", std::ios::binary) << Input;
    }
    void TearDown() override { fs::remove_all(Folder); }
};

TEST_F(TerminalRun, ControlCharactersOfNamesNeverReachTheTerminal)
{
    struct Case {
        const char* Name;
        const char* Locale;
        bool Terminal;
        std::string Lines;  // what follows the banner, up to the completion
    };
    // C0 controls and DEL are "_" in the name itself, on the disk and every console; the
    // terminal still gets "?" for C1 controls and invalid UTF-8 in a UTF-8 locale, and for the
    // command-line name.
    const std::string Named = " \xFE _]0;owned_title.txt\n \xFE _[2Jclear.txt\n \xFE bell_.txt\n \xFE nul_name.txt\n";
    const std::string Pipe = Named + " \xFE c1\xC2\x9B" "6n.txt\n \xFE bad\xFF.txt\n \xFE caf\xC3\xA9.txt\n"
                             "File GONE\x1B[5M.UUE not found\n";
    const Case Cases[] = {
        {.Name = "TerminalC", .Locale = "C", .Terminal = true,
         .Lines = Named + " \xFE c1\xC2\x9B" "6n.txt\n \xFE bad\xFF.txt\n \xFE caf\xC3\xA9.txt\nFile GONE?[5M.UUE not found\n"},
        {.Name = "TerminalUtf8", .Locale = "C.UTF-8", .Terminal = true,
         .Lines = " \xE2\x96\xA0 _]0;owned_title.txt\n \xE2\x96\xA0 _[2Jclear.txt\n \xE2\x96\xA0 bell_.txt\n"
                  " \xE2\x96\xA0 nul_name.txt\n \xE2\x96\xA0 c1?6n.txt\n \xE2\x96\xA0 bad?.txt\n"
                  " \xE2\x96\xA0 caf\xC3\xA9.txt\nFile GONE?[5M.UUE not found\n"},
        {.Name = "PipeC", .Locale = "C", .Terminal = false, .Lines = Pipe},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::string Output = RunProgramOn(Folder, {"-l", "IN.UUE", "gone\x1B[5m.uue"}, C.Locale, C.Terminal);
        size_t Start = Output.find("\n\n");
        size_t End = Output.rfind("\n\nUU VORN ");
        ASSERT_TRUE(Start != std::string::npos && End != std::string::npos && Start < End) << Output;
        EXPECT_EQ(Output.substr(Start + 2, End + 1 - (Start + 2)), C.Lines);
        // On the disk every C0 control of a name is "_"; the other bytes stay.
        for (std::string Name : Hostile) {
            for (char& Byte : Name)
                if (static_cast<unsigned char>(Byte) < 0x20 || Byte == 0x7F)
                    Byte = '_';
            EXPECT_TRUE(fs::exists(Folder / Name)) << Name;
        }
    }
}

// The lines on standard error carry names too: made safe on a terminal as the console's are,
// every byte kept on a pipe.
TEST_F(TerminalRun, ControlCharactersOfNamesNeverReachTheTerminalOnStandardError)
{
    const std::string Name = "plain\x1B]0;owned\x07.txt";
    std::ofstream(Folder / Name, std::ios::binary) << "Just a letter, no encoding in it.\n";
    struct Case {
        const char* Locale;
        bool Terminal;
        std::string Line;
    };
    const Case Cases[] = {
        {"C", true, "uuvorn: plain?]0;owned?.txt: no encoded file found\n"},
        {"C.UTF-8", true, "uuvorn: plain?]0;owned?.txt: no encoded file found\n"},
        {"C", false, "uuvorn: " + Name + ": no encoded file found\n"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Locale) + (C.Terminal ? " terminal" : " pipe"));
        std::string Output = RunProgramOn(Folder, {"-q", Name}, C.Locale, C.Terminal);
        EXPECT_EQ(Output, C.Line);
    }
}

// A run whose standard input (and with OutputToo its output) is a pseudo-terminal, as at an
// interactive shell; its error (and output) goes to a pipe. Returns the exit status and what it wrote.
struct TerminalOutcome {
    int Status = -1;
    std::string Written;  // both output and error, in order
};

TerminalOutcome RunWithTerminalInput(const fs::path& Folder, const std::vector<std::string>& Arguments,
                                     bool OutputToo = false)
{
    int Terminal = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(Terminal, 0);
    EXPECT_EQ(grantpt(Terminal), 0);
    EXPECT_EQ(unlockpt(Terminal), 0);
    int Slave = open(ptsname(Terminal), O_RDWR | O_NOCTTY);
    EXPECT_GE(Slave, 0);
    int Ends[2];
    EXPECT_EQ(pipe(Ends), 0);
    pid_t Child = fork();
    if (Child == 0) {
        close(Terminal);
        if (chdir(Folder.c_str()) != 0)
            _exit(126);
        dup2(Slave, STDIN_FILENO);
        dup2(OutputToo ? Slave : Ends[1], STDOUT_FILENO);
        dup2(Ends[1], STDERR_FILENO);
        std::vector<char*> Argv;
        Argv.push_back(const_cast<char*>(UUVORN_BINARY));
        for (const std::string& A : Arguments)
            Argv.push_back(const_cast<char*>(A.c_str()));
        Argv.push_back(nullptr);
        char Locale[] = "LC_ALL=C";
        char* Environment[] = {Locale, nullptr};
        execve(UUVORN_BINARY, Argv.data(), Environment);
        _exit(127);
    }
    // A run that read the terminal would meet the end of input (Ctrl-D) at once instead of
    // waiting for a keyboard.
    EXPECT_EQ(write(Terminal, "\x04", 1), 1);
    close(Slave);
    close(Ends[1]);
    TerminalOutcome Outcome;
    char Buffer[4096];
    for (ssize_t Got; (Got = read(Ends[0], Buffer, sizeof(Buffer))) > 0;)
        Outcome.Written.append(Buffer, static_cast<size_t>(Got));
    close(Ends[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    close(Terminal);
    Outcome.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    return Outcome;
}

// With no FILE, a terminal on standard input means nobody feeds it: the run does not wait for
// the keyboard but prints the usage (the DOS line for no argument, the usage error otherwise).
TEST_F(TerminalRun, NoFileOnATerminalPrintsTheUsage)
{
    const std::string Pointer = "uuvorn: try 'uuvorn --help' for more information\n";
    struct Case {
        const char* Name;
        std::vector<std::string> Arguments;
        std::string Written;
    };
    const Case Cases[] = {
        {.Name = "NoArgument", .Arguments = {},
         .Written = "\nUU VORN v0.-3 (The Third Testing Version)\n"
                    "      \xC4 To get DPMI and OS/2 versions mail uuvorn@localhost \xC4\n\n"
                    "Usage: UUVORN <FILE.UUE>\n" + Pointer},
        {.Name = "OptionsOnly", .Arguments = {"-q", "-n"}, .Written = "uuvorn: no FILE given\n" + Pointer},
        {.Name = "DoubleDash", .Arguments = {"--"}, .Written = "uuvorn: no FILE given\n" + Pointer},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TerminalOutcome Outcome = RunWithTerminalInput(Folder, C.Arguments);
        EXPECT_EQ(Outcome.Status, 2);
        EXPECT_EQ(Outcome.Written, C.Written);
        EXPECT_FALSE(fs::exists(Folder / "bell_.txt"));
    }
    // A FILE named on a terminal is read as ever.
    TerminalOutcome Named = RunWithTerminalInput(Folder, {"-q", "-l", "IN.UUE"});
    EXPECT_EQ(Named.Status, 0);
    EXPECT_TRUE(fs::exists(Folder / "bell_.txt")) << Named.Written;
}

// Decoded bytes are never sent to a terminal: -c is refused before anything is read or made.
TEST_F(TerminalRun, DecodedBytesAreNotWrittenToATerminal)
{
    TerminalOutcome Outcome = RunWithTerminalInput(Folder, {"-l", "-c", "IN.UUE"}, true);
    EXPECT_EQ(Outcome.Status, 2);
    EXPECT_EQ(Outcome.Written, "uuvorn: decoded data not written to a terminal (-c)\n"
                               "uuvorn: try 'uuvorn --help' for more information\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1);
}

}  // namespace
