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
    const std::string Pipe = std::string(" \xFE \x1B]0;owned\x07title.txt\n \xFE \x1B[2Jclear.txt\n \xFE bell\x07.txt\n")
        + std::string(" * Can not create nul\0name.txt\n", 31)
        + " \xFE c1\xC2\x9B" "6n.txt\n \xFE bad\xFF.txt\n \xFE caf\xC3\xA9.txt\nFile GONE\x1B[5M.UUE not found\n";
    const Case Cases[] = {
        {.Name = "TerminalC", .Locale = "C", .Terminal = true,
         .Lines = " \xFE ?]0;owned?title.txt\n \xFE ?[2Jclear.txt\n \xFE bell?.txt\n * Can not create nul?name.txt\n"
                  " \xFE c1\xC2\x9B" "6n.txt\n \xFE bad\xFF.txt\n \xFE caf\xC3\xA9.txt\nFile GONE?[5M.UUE not found\n"},
        {.Name = "TerminalUtf8", .Locale = "C.UTF-8", .Terminal = true,
         .Lines = " \xE2\x96\xA0 ?]0;owned?title.txt\n \xE2\x96\xA0 ?[2Jclear.txt\n \xE2\x96\xA0 bell?.txt\n"
                  " * Can not create nul?name.txt\n \xE2\x96\xA0 c1?6n.txt\n \xE2\x96\xA0 bad?.txt\n"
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
        // The files keep their names as the input gives them, whatever the console.
        for (const std::string& Name : Hostile) {
            bool Refused = Name.find('\0') != std::string::npos;
            EXPECT_TRUE(Refused || fs::exists(Folder / Name)) << Name;
        }
    }
}

}  // namespace
