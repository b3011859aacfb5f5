// The POSIX build as a process: killed while it rewrites a large file, and writing its report to
// a full device; the Windows build (under its launcher) writing to a pipe closed early and
// testing in a folder that takes no file. They need a real process and real files, so they
// live beside the case runner.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string BinaryUnderTest()
{
    const char* Binary = std::getenv("UUVORN_E2E_BINARY");
    return Binary != nullptr && *Binary != '\0' ? Binary : UUVORN_BINARY;
}

bool WindowsTarget()
{
    const char* System = std::getenv("UUVORN_E2E_SYSTEM");
    return System != nullptr && std::string(System) == "windows";
}

// One data line from the format: the count, then four characters per three bytes, 0 as '`'.
std::string EncodeLine(const std::string& Bytes, size_t At, size_t Count)
{
    auto Char = [](unsigned Value) { return Value == 0 ? '`' : static_cast<char>(32 + Value); };
    std::string Line(1, Char(static_cast<unsigned>(Count)));
    for (size_t I = 0; I < Count; I += 3) {
        unsigned A = static_cast<unsigned char>(Bytes[At + I]);
        unsigned B = I + 1 < Count ? static_cast<unsigned char>(Bytes[At + I + 1]) : 0;
        unsigned C = I + 2 < Count ? static_cast<unsigned char>(Bytes[At + I + 2]) : 0;
        Line += Char(A >> 2);
        Line += Char(((A & 3) << 4) | (B >> 4));
        Line += Char(((B & 15) << 2) | (C >> 6));
        Line += Char(C & 63);
    }
    return Line + "\n";
}

std::string ReadWhole(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

class Process : public testing::Test {
public:
    fs::path Folder;

    void SetUp() override
    {
        if (WindowsTarget())
            GTEST_SKIP() << "signals and /dev/full are POSIX";
        char Template[] = "/tmp/uuvorn-process-XXXXXX";
        ASSERT_NE(mkdtemp(Template), nullptr);
        Folder = Template;
    }

    void TearDown() override
    {
        std::error_code Ignored;
        if (!Folder.empty())
            fs::remove_all(Folder, Ignored);
    }

    // The size of the temporary entry of a final output in Folder; -1 while there is none.
    long long PartSize()
    {
        for (const fs::directory_entry& Entry : fs::directory_iterator(Folder))
            if (Entry.path().filename().string().rfind(".uuvorn-", 0) == 0)
                return static_cast<long long>(Entry.file_size());
        return -1;
    }
};

}  // namespace

// A run killed in the middle of rewriting a 64 MiB file leaves the old file as it was.
TEST_F(Process, KillWhileRewritingLeavesTheOldFile)
{
    constexpr size_t Size = 64u << 20;
    std::string Old(1u << 20, '\0'), New(Size, '\0');
    for (size_t I = 0; I < Old.size(); ++I)
        Old[I] = static_cast<char>(I * 7 + 3);
    for (size_t I = 0; I < New.size(); ++I)
        New[I] = static_cast<char>((I * 2654435761u) >> 13);
    std::ofstream(Folder / "BIG.BIN", std::ios::binary) << Old;

    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        dup2(Pipe[0], STDIN_FILENO);
        close(Pipe[0]);
        close(Pipe[1]);
        int Null = open("/dev/null", O_WRONLY);
        dup2(Null, STDOUT_FILENO);
        if (chdir(Folder.c_str()) != 0)
            _exit(126);
        std::string Binary = BinaryUnderTest();
        execl(Binary.c_str(), Binary.c_str(), "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(Pipe[0]);
    // The input comes through a pipe, so the run cannot finish before it is killed: the begin
    // line and the first half of the data, then nothing more.
    std::string Text = "begin 644 big.bin\n";
    for (size_t At = 0; At < Size / 2; At += 45)
        Text += EncodeLine(New, At, 45);
    size_t Done = 0;
    while (Done < Text.size()) {
        ssize_t Put = write(Pipe[1], Text.data() + Done, Text.size() - Done);
        ASSERT_GT(Put, 0);
        Done += static_cast<size_t>(Put);
    }
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (PartSize() < static_cast<long long>(16u << 20) && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    long long Grown = PartSize();
    kill(Child, SIGKILL);
    int Status = 0;
    waitpid(Child, &Status, 0);
    close(Pipe[1]);
    ASSERT_GE(Grown, static_cast<long long>(16u << 20)) << "the temporary entry never grew";
    ASSERT_TRUE(WIFSIGNALED(Status));
    EXPECT_TRUE(ReadWhole(Folder / "BIG.BIN") == Old) << "BIG.BIN changed";
}

// A report that cannot be written is a failure.
TEST_F(Process, FullStandardOutputFails)
{
    std::ofstream(Folder / "IN.UUE", std::ios::binary) << "begin 644 a.bin\n#86)C\n`\nend\n";
    std::string Command = "cd '" + Folder.string() + "' && '" + BinaryUnderTest() + "' IN.UUE >/dev/full 2>err.txt";
    int Status = std::system(Command.c_str());
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 1);
    EXPECT_NE(ReadWhole(Folder / "err.txt").find("standard output"), std::string::npos);
    EXPECT_EQ(ReadWhole(Folder / "A.BIN"), "abc");
    // The same run with a console that takes its lines succeeds.
    std::string Plain = "cd '" + Folder.string() + "' && '" + BinaryUnderTest() + "' IN.UUE >/dev/null 2>&1";
    Status = std::system(Plain.c_str());
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
}

// The Windows build's -c into a pipe its reader closes early: the run ends at once with status
// 1, as SIGPIPE ends the POSIX one (held by Scripted.StandardOutputAndTestRuns there), and
// leaves neither a report nor its new entry.
TEST(WindowsProcess, AClosedPipeEndsTheRunAtOnce)
{
    if (!WindowsTarget())
        GTEST_SKIP() << "the POSIX build is held by Scripted.StandardOutputAndTestRuns";
    char Template[] = "/tmp/uuvorn-pipe-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    fs::path Folder = Template;
    std::string Data(45 * 50000, '\0');
    for (size_t I = 0; I < Data.size(); ++I)
        Data[I] = static_cast<char>((I * 2654435761u) >> 11);
    std::string Text = "begin 644 big.bin\n";
    for (size_t At = 0; At < Data.size(); At += 45)
        Text += EncodeLine(Data, At, 45);
    std::ofstream(Folder / "big.uue", std::ios::binary) << Text + "`\nend\n" + Text + "`\nend\n";
    const char* Launcher = std::getenv("UUVORN_E2E_LAUNCHER");
    std::string Command = "cd '" + Folder.string() + "' && ( '" + std::string(Launcher != nullptr ? Launcher : "")
                          + "' '" + BinaryUnderTest()
                          + "' -c --report=r.json big.uue 2>err.txt; echo $? >rc.txt ) | head -c 10 >head.bin";
    ASSERT_EQ(std::system(Command.c_str()), 0);
    EXPECT_EQ(ReadWhole(Folder / "rc.txt"), "1\n");
    EXPECT_EQ(ReadWhole(Folder / "head.bin"), Data.substr(0, 10));
    EXPECT_EQ(ReadWhole(Folder / "err.txt").find("Failed to decode completely"), std::string::npos);
    std::vector<std::string> Left;
    for (const fs::directory_entry& Entry : fs::directory_iterator(Folder))
        Left.push_back(Entry.path().filename().string());
    std::sort(Left.begin(), Left.end());
    EXPECT_EQ(Left, (std::vector<std::string>{"big.uue", "err.txt", "head.bin", "rc.txt"}));
    std::error_code Ignored;
    fs::remove_all(Folder, Ignored);
}

// The Windows build's -t in a folder whose access control list lets no file be added (Wine
// builds it from the mode bits): every output gets "Can not create" and the status is 1, as
// the real run's would be on Windows, and the folder is left alone. (Wine run as root writes
// there all the same; the real run is not compared.)
TEST(WindowsProcess, ATestRunInAFolderThatTakesNoFileCanNotCreate)
{
    if (!WindowsTarget())
        GTEST_SKIP() << "the POSIX build is held by Scripted.StandardOutputAndTestRuns";
    char Template[] = "/tmp/uuvorn-locked-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    fs::path Folder = Template;
    std::ofstream(Folder / "IN.UUE", std::ios::binary) << "begin 644 a.bin\n#86)C\n`\nend\n";
    fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const char* Launcher = std::getenv("UUVORN_E2E_LAUNCHER");
    std::string Command = "cd '" + Folder.string() + "' && '" + std::string(Launcher != nullptr ? Launcher : "")
                          + "' '" + BinaryUnderTest() + "' -t IN.UUE >/tmp/" + Folder.filename().string() + ".out";
    int Status = std::system(Command.c_str());
    fs::permissions(Folder, fs::perms::owner_all);
    std::string Out = ReadWhole("/tmp/" + Folder.filename().string() + ".out");
    fs::remove("/tmp/" + Folder.filename().string() + ".out");
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 1);
    EXPECT_NE(Out.find(" * Can not create A.BIN\r\n"), std::string::npos) << Out;
    std::vector<std::string> Left;
    for (const fs::directory_entry& Entry : fs::directory_iterator(Folder))
        Left.push_back(Entry.path().filename().string());
    EXPECT_EQ(Left, (std::vector<std::string>{"IN.UUE"}));
    std::error_code Ignored;
    fs::remove_all(Folder, Ignored);
}
