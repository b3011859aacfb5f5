// The POSIX build as a process: killed while it rewrites a large file, and writing its report to
// a full device. Both need a real process and real files, so they live beside the case runner.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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
