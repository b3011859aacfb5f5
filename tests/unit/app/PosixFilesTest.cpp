// Whole runs on the real POSIX platform in a folder of their own: a planted link at an output's
// name, a temporary file swapped for a link while the run waits at a FIFO, a disk that fills up
// (a small tmpfs, mounted when the tests run as root), inputs of several blocks, and standard
// input from a file and from a pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "UuTestInput.h"
#include "app/RunDecoder.h"
#include "platform/PlatformPosix.h"
#include "scan/LineReader.h"

namespace {

using namespace UuTest;
namespace fs = std::filesystem;

// The POSIX platform with the console kept in memory.
class CapturingPlatform : public PlatformPosix {
public:
    CapturingPlatform() : PlatformPosix(false) {}
    void WriteLine(const char* Bytes, size_t Count) override { Lines.emplace_back(Bytes, Count); }
    std::vector<std::string> Lines;
};

std::string ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

void WriteFile(const fs::path& Path, const std::string& Bytes)
{
    std::ofstream Out(Path, std::ios::binary);
    Out << Bytes;
}

// A fresh folder under /tmp with a work folder inside it that the run has as its cwd.
class PosixRun : public testing::Test {
public:
    fs::path Root;
    fs::path Work;
    std::string OldCwd;
    bool Mounted = false;

    void SetUp() override
    {
        char Template[] = "/tmp/uuvorn-posix-XXXXXX";
        ASSERT_NE(mkdtemp(Template), nullptr);
        Root = Template;
        Work = Root / "work";
        fs::create_directory(Work);
        char Cwd[PATH_MAX];
        ASSERT_NE(getcwd(Cwd, sizeof(Cwd)), nullptr);
        OldCwd = Cwd;
    }

    void TearDown() override
    {
        if (!OldCwd.empty()) {
            EXPECT_EQ(chdir(OldCwd.c_str()), 0);
        }
        if (Mounted) {
            EXPECT_EQ(umount(Work.c_str()), 0);
        }
        std::error_code Ignored;
        fs::remove_all(Root, Ignored);
    }

    bool MountSmallDisk()
    {
        if (geteuid() != 0)
            return false;
        Mounted = mount("tmpfs", Work.c_str(), "tmpfs", 0, "size=64k") == 0;
        return Mounted;
    }

    // Runs the program in Work on an input stored at InputPath.
    std::vector<std::string> RunIn(const fs::path& InputPath, const std::string& Input)
    {
        WriteFile(InputPath, Input);
        EXPECT_EQ(chdir(Work.c_str()), 0);
        CapturingPlatform System;
        std::string Name = InputPath.string();
        const char* Arguments[] = {Name.c_str()};
        RunProgram(System, 1, Arguments);
        EXPECT_EQ(chdir(OldCwd.c_str()), 0);
        MemoryPlatform Shape;  // Report reads the console of a MemoryPlatform
        Shape.Console = System.Lines;
        return Report(Shape);
    }

    // Runs the program in Work with Arguments, the inputs written already; Status gets its
    // exit status.
    std::vector<std::string> RunWith(const std::vector<std::string>& Arguments, int& Status)
    {
        EXPECT_EQ(chdir(Work.c_str()), 0);
        CapturingPlatform System;
        std::vector<const char*> Vector;
        for (const std::string& Argument : Arguments)
            Vector.push_back(Argument.c_str());
        Status = RunProgram(System, static_cast<int>(Vector.size()), Vector.data());
        EXPECT_EQ(chdir(OldCwd.c_str()), 0);
        MemoryPlatform Shape;
        Shape.Console = System.Lines;
        return Report(Shape);
    }

    std::vector<std::string> TempsIn(const fs::path& Folder)
    {
        std::vector<std::string> Temps;
        for (const fs::directory_entry& Entry : fs::directory_iterator(Folder))
            if (IsTempName(Entry.path().filename().string()))
                Temps.push_back(ReadFile(Entry.path()));
        std::sort(Temps.begin(), Temps.end());
        return Temps;
    }
};

ino_t InodeOf(const fs::path& Path)
{
    struct stat Info;
    return lstat(Path.c_str(), &Info) == 0 ? Info.st_ino : 0;
}

TEST_F(PosixRun, OutputIsNeverWrittenThroughALink)
{
    WriteFile(Root / "victim.txt", "precious");
    fs::create_symlink(Root / "victim.txt", Work / "OUT.TXT");
    std::string Bytes = Payload(5000, 1);
    std::vector<std::string> Lines = RunIn(Work / "IN.UUE", EncodeSingle("out.txt", Bytes));
    EXPECT_EQ(Lines, std::vector<std::string>{" \xFE out      txt"});
    EXPECT_EQ(ReadFile(Root / "victim.txt"), "precious");
    EXPECT_FALSE(fs::is_symlink(Work / "OUT.TXT"));
    EXPECT_TRUE(SameBytes(ReadFile(Work / "OUT.TXT"), Bytes));
}

TEST_F(PosixRun, OutputNamedLikeTheInputLeavesTheInputAlone)
{
    std::string Input = EncodeSingle("self.uue", Payload(300, 2));
    std::vector<std::string> Lines = RunIn(Work / "SELF.UUE", Input);
    EXPECT_EQ(Lines, std::vector<std::string>{" * Can not create SELF.UUE"});
    EXPECT_EQ(ReadFile(Work / "SELF.UUE"), Input);
}

// An output's name that is a symbolic link to the input is no input: the link is replaced by
// a new file, and the input stays as it was. A hard link is the input itself, and is refused.
TEST_F(PosixRun, OutputNameLinkedToTheInput)
{
    struct Case {
        const char* Name;
        bool Symbolic;
        std::vector<std::string> Lines;
    };
    const Case Cases[] = {
        {.Name = "SymbolicLink", .Symbolic = true, .Lines = {" \xFE out      txt", " \xFE next     txt"}},
        {.Name = "HardLink", .Symbolic = false, .Lines = {" * Can not create OUT.TXT", " \xFE next     txt"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        fs::path Input = Root / "in.uue";
        std::string Bytes = Payload(3000, 6);
        std::string Text = EncodeSingle("out.txt", Bytes) + EncodeSingle("next.txt", "next");
        WriteFile(Input, Text);
        if (C.Symbolic)
            fs::create_symlink(Input, Work / "OUT.TXT");
        else
            fs::create_hard_link(Input, Work / "OUT.TXT");
        int Status = -1;
        EXPECT_EQ(RunWith({Input.string()}, Status), C.Lines);
        EXPECT_EQ(Status, C.Symbolic ? 0 : 1);
        EXPECT_EQ(ReadFile(Input), Text);
        EXPECT_EQ(ReadFile(Work / "NEXT.TXT"), "next");
        if (C.Symbolic) {
            EXPECT_FALSE(fs::is_symlink(Work / "OUT.TXT"));
            EXPECT_NE(InodeOf(Work / "OUT.TXT"), InodeOf(Input));
            EXPECT_TRUE(SameBytes(ReadFile(Work / "OUT.TXT"), Bytes));
        } else {
            EXPECT_EQ(InodeOf(Work / "OUT.TXT"), InodeOf(Input));
        }
        fs::remove(Work / "OUT.TXT");
        fs::remove(Work / "NEXT.TXT");
        fs::remove(Input);
    }
}

// No output replaces an input of the run, named here by paths that are not the outputs'
// names: neither an input read and closed before the unfinished files are joined at the end of
// the run, nor one that has not been read yet.
TEST_F(PosixRun, NoOutputReplacesAnInputReadOrNot)
{
    std::vector<Section> First = MakeSections("first.uue", Payload(2000, 7), 2);
    std::vector<Section> Last = MakeSections("last.uue", Payload(2000, 8), 2);
    const std::string FirstInput = EncodeSection(First[0]) + EncodeSection(Last[1]) + EncodeSingle("last.uue", "single");
    const std::string LastInput = EncodeSingle("two.bin", "two");
    WriteFile(Work / "FIRST.UUE", FirstInput);
    WriteFile(Work / "LAST.UUE", LastInput);
    int Status = -1;
    std::vector<std::string> Lines = RunWith({(Work / "FIRST.UUE").string(), (Work / "LAST.UUE").string()}, Status);
    EXPECT_EQ(Lines, (std::vector<std::string>{" * Can not create LAST.UUE", " \xFE two      bin",
                                               " * Can not create FIRST.UUE", " * Can not create LAST.UUE"}));
    EXPECT_EQ(Status, 1);
    EXPECT_EQ(ReadFile(Work / "FIRST.UUE"), FirstInput);
    EXPECT_EQ(ReadFile(Work / "LAST.UUE"), LastInput);
    EXPECT_EQ(ReadFile(Work / "TWO.BIN"), "two");
    std::vector<std::string> Expected = {First[0].Bytes, Last[1].Bytes};
    std::sort(Expected.begin(), Expected.end());
    EXPECT_TRUE(TempsIn(Work) == Expected) << "the section files differ from the sections";
}

// Standard input is an input of the run like a named one: when it is a file, an output of
// that file's name is refused.
TEST_F(PosixRun, StandardInputFileIsNeverReplaced)
{
    std::string Input = EncodeSingle("self.uue", Payload(300, 17)) + EncodeSingle("next.txt", "next");
    WriteFile(Work / "SELF.UUE", Input);
    int Saved = dup(STDIN_FILENO);
    ASSERT_GE(Saved, 0);
    int Fd = open((Work / "SELF.UUE").c_str(), O_RDONLY);
    ASSERT_GE(Fd, 0);
    ASSERT_EQ(dup2(Fd, STDIN_FILENO), STDIN_FILENO);
    close(Fd);
    int Status = -1;
    std::vector<std::string> Lines = RunWith({"-"}, Status);
    dup2(Saved, STDIN_FILENO);
    close(Saved);
    EXPECT_EQ(Lines, (std::vector<std::string>{" * Can not create SELF.UUE", " \xFE next     txt"}));
    EXPECT_EQ(Status, 1);
    EXPECT_TRUE(SameBytes(ReadFile(Work / "SELF.UUE"), Input));
    EXPECT_EQ(ReadFile(Work / "NEXT.TXT"), "next");
}

// The POSIX platform with the console in memory that, when the run asks its input for more a
// second time, swaps every temporary file of Folder for a symbolic link to Target.
class SwappingPlatform : public CapturingPlatform {
public:
    SwappingPlatform(fs::path Folder, fs::path Target) : Folder(std::move(Folder)), Target(std::move(Target)) {}

    long Read(FileHandle File, void* Bytes, size_t Count) override
    {
        if (Input == -1)
            Input = File.Id;
        if (File.Id == Input && ++InputReads == 2)
            for (const fs::directory_entry& Entry : fs::directory_iterator(Folder))
                if (IsTempName(Entry.path().filename().string())) {
                    fs::remove(Entry.path());
                    fs::create_symlink(Target, Entry.path());
                    ++Swapped;
                }
        return CapturingPlatform::Read(File, Bytes, Count);
    }

    int Swapped = 0;

private:
    fs::path Folder;
    fs::path Target;
    int Input = -1;
    int InputReads = 0;
};

// A temporary file is opened for its join without following a link: one swapped for a link
// while the run waits at a FIFO for the next section lets no other file into the output.
TEST_F(PosixRun, TempFileSwappedForALinkIsNotFollowed)
{
    std::string Secret;
    while (Secret.size() < 4000)
        Secret += "a line of somebody else's file\n";
    WriteFile(Root / "secret.txt", Secret);
    std::vector<Section> Sections = MakeSections("data.bin", Payload(3000, 18), 2);
    // Section 1 and prose up to the end of the reader's first block: the run has finished
    // section 1 before it reads on.
    std::string First = EncodeSection(Sections[0]);
    const std::string Prose = std::string(99, 'p') + "\n";
    while (First.size() + Prose.size() <= ReadBlockSize)
        First += Prose;
    if (First.size() < ReadBlockSize)
        First += std::string(ReadBlockSize - First.size() - 1, 'q') + "\n";
    ASSERT_EQ(First.size(), ReadBlockSize);
    const std::string Text = First + EncodeSection(Sections[1]);

    fs::path Fifo = Root / "in.fifo";
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    // A read end of the test's own, so that the writer never waits for the run to open the FIFO
    // and whatever the run leaves unread can be drained.
    int Spare = open(Fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(Spare, 0);
    std::thread Writer([&Text, &Fifo] {
        int Fd = open(Fifo.c_str(), O_WRONLY);
        for (size_t At = 0; Fd >= 0 && At < Text.size();) {
            ssize_t Put = write(Fd, Text.data() + At, Text.size() - At);
            if (Put <= 0)
                break;
            At += static_cast<size_t>(Put);
        }
        close(Fd);
    });
    int Status = -1;
    std::vector<std::string> Lines;
    {
        SwappingPlatform System(Work, Root / "secret.txt");
        EXPECT_EQ(chdir(Work.c_str()), 0);
        std::string Name = Fifo.string();
        const char* Arguments[] = {Name.c_str()};
        Status = RunProgram(System, 1, Arguments);
        EXPECT_EQ(chdir(OldCwd.c_str()), 0);
        EXPECT_EQ(System.Swapped, 1);
        MemoryPlatform Shape;
        Shape.Console = System.Lines;
        Lines = Report(Shape);
    }
    // Empty once the writer is done.
    char Drain[65536];
    for (;;) {
        ssize_t Got = read(Spare, Drain, sizeof(Drain));
        if (Got == 0 || (Got < 0 && errno != EAGAIN && errno != EINTR))
            break;
    }
    close(Spare);
    Writer.join();

    EXPECT_EQ(Lines, (std::vector<std::string>{" * Internal error opening TMP file",
                                               " * Failed to decode completely DATA.BIN"}));
    EXPECT_EQ(Status, 1);
    EXPECT_TRUE(SameBytes(ReadFile(Work / "DATA.BIN"), Sections[1].Bytes));
    EXPECT_EQ(ReadFile(Root / "secret.txt"), Secret);
}

TEST_F(PosixRun, FullDiskEndsWithoutSuccess)
{
    if (!MountSmallDisk())
        GTEST_SKIP() << "needs root and a 64 KiB tmpfs (mount -t tmpfs -o size=64k) to fill a real disk";
    {
        SCOPED_TRACE("SinglePart");
        std::string Small = Payload(1000, 3), Big = Payload(200000, 4);
        std::vector<std::string> Lines =
            RunIn(Root / "single.uue", EncodeSingle("small.bin", Small) + EncodeSingle("big.bin", Big));
        EXPECT_EQ(Lines, (std::vector<std::string>{" \xFE small    bin", " * Failed to decode completely BIG.BIN"}));
        EXPECT_TRUE(SameBytes(ReadFile(Work / "SMALL.BIN"), Small));
        fs::remove(Work / "BIG.BIN");
    }
    {
        SCOPED_TRACE("Join");
        // Two sections of 24,000 bytes fit as temporary files; their join does not fit beside them.
        std::string Bytes = Payload(48000, 5);
        std::vector<Section> Sections = MakeSections("data.bin", Bytes, 2);
        std::vector<std::string> Lines = RunIn(Root / "multi.uue", InOrder(Sections, {2, 1}));
        EXPECT_EQ(Lines, std::vector<std::string>{" * Failed to decode completely DATA.BIN"});
        std::vector<std::string> Temps;
        for (const fs::directory_entry& Entry : fs::directory_iterator(Work))
            if (IsTempName(Entry.path().filename().string()))
                Temps.push_back(ReadFile(Entry.path()));
        // The section files are all that holds the bytes: both stay, whole.
        ASSERT_EQ(Temps.size(), 2u);
        std::vector<std::string> Expected = {Sections[0].Bytes, Sections[1].Bytes};
        std::sort(Temps.begin(), Temps.end());
        std::sort(Expected.begin(), Expected.end());
        EXPECT_TRUE(Temps == Expected) << "the section files differ from the sections";
    }
}

// ---- Large inputs and standard input on the real platform.

TEST_F(PosixRun, InputOfSeveralBlocksDecodes)
{
    std::string Bytes = Payload(3 * ReadBlockSize, 11);
    std::string Input = EncodeSingle("big.bin", Bytes);
    for (const char* Eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(Eol[1] ? "CR LF" : "LF");
        std::string Text = Eol[1] ? std::string() : Input;
        if (Eol[1])
            for (char C : Input)
                Text += C == '\n' ? std::string("\r\n") : std::string(1, C);
        std::vector<std::string> Lines = RunIn(Root / "big.uue", Text);
        EXPECT_EQ(Lines, std::vector<std::string>{" \xFE big      bin"});
        EXPECT_TRUE(SameBytes(ReadFile(Work / "BIG.BIN"), Bytes));
        fs::remove(Work / "BIG.BIN");
    }
}

TEST_F(PosixRun, StandardInputFromAFileIsReadFromItsPosition)
{
    // As in "(read header; uuvorn -) < FILE": the part before the position is not the input's.
    std::string Bytes = Payload(2 * ReadBlockSize, 12);
    std::string Skipped = EncodeSingle("skipped.bin", Payload(1000, 13));
    WriteFile(Root / "in.uue", Skipped + EncodeSingle("big.bin", Bytes));
    int Saved = dup(STDIN_FILENO);
    ASSERT_GE(Saved, 0);
    int Fd = open((Root / "in.uue").c_str(), O_RDONLY);
    ASSERT_GE(Fd, 0);
    ASSERT_EQ(lseek(Fd, static_cast<off_t>(Skipped.size()), SEEK_SET), static_cast<off_t>(Skipped.size()));
    ASSERT_EQ(dup2(Fd, STDIN_FILENO), STDIN_FILENO);
    close(Fd);
    ASSERT_EQ(chdir(Work.c_str()), 0);
    CapturingPlatform System;
    const char* Arguments[] = {"-"};
    RunProgram(System, 1, Arguments);
    EXPECT_EQ(chdir(OldCwd.c_str()), 0);
    dup2(Saved, STDIN_FILENO);
    close(Saved);
    EXPECT_TRUE(SameBytes(ReadFile(Work / "BIG.BIN"), Bytes));
    EXPECT_FALSE(fs::exists(Work / "SKIPPED.BIN"));
}

// ---- Standard input from a pipe.

// Runs the program on "-" with a pipe as standard input, Text written into it in pieces of
// Piece bytes by a thread of the test, after Before (a file of Root) when Before is given.
std::vector<std::string> RunOnPipe(PosixRun& Run, const std::string& Text, size_t Piece, const fs::path& Before)
{
    int Ends[2];
    EXPECT_EQ(pipe(Ends), 0);
    int Saved = dup(STDIN_FILENO);
    dup2(Ends[0], STDIN_FILENO);
    close(Ends[0]);
    // A run that stops reading (a Ctrl-Z) leaves the writer with a pipe nobody reads.
    void (*OldPipe)(int) = signal(SIGPIPE, SIG_IGN);
    std::thread Writer([&Text, Piece, Fd = Ends[1]] {
        for (size_t At = 0; At < Text.size(); At += Piece)
            if (write(Fd, Text.data() + At, std::min(Piece, Text.size() - At)) < 0)
                break;
        close(Fd);
    });
    EXPECT_EQ(chdir(Run.Work.c_str()), 0);
    std::vector<std::string> Lines;
    {
        CapturingPlatform System;
        std::string First = Before.string();
        const char* WithFile[] = {First.c_str(), "-"};
        const char* Alone[] = {"-"};
        RunProgram(System, Before.empty() ? 1 : 2, Before.empty() ? Alone : WithFile);
        MemoryPlatform Shape;
        Shape.Console = System.Lines;
        Lines = Report(Shape);
    }
    EXPECT_EQ(chdir(Run.OldCwd.c_str()), 0);
    // Closing the read end lets a writer that is still writing fail and finish.
    dup2(Saved, STDIN_FILENO);
    close(Saved);
    Writer.join();
    signal(SIGPIPE, OldPipe);
    return Lines;
}

TEST_F(PosixRun, PipeIsReadWhateverTheWritesAre)
{
    std::string Bytes = Payload(3 * ReadBlockSize + 12345, 14);
    std::string Text = EncodeSingle("piped.bin", Bytes);
    std::string CrLf;
    for (char C : Text)
        CrLf += C == '\n' ? std::string("\r\n") : std::string(1, C);
    struct Case {
        const char* Name;
        const std::string& Input;
        size_t Piece;  // the writer's write size: lines split anywhere across the reads
    } Cases[] = {
        {"LfLargeWrites", Text, 128 * 1024},
        {"LfOddWrites", Text, 7777},
        {"CrLfTinyWrites", CrLf, 61},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::vector<std::string> Lines = RunOnPipe(*this, Case.Input, Case.Piece, {});
        EXPECT_EQ(Lines, std::vector<std::string>{" \xFE piped    bin"});
        EXPECT_TRUE(SameBytes(ReadFile(Work / "PIPED.BIN"), Bytes));
        fs::remove(Work / "PIPED.BIN");
    }
}

TEST_F(PosixRun, PipeAfterAFileWhoseLastLineHasNoLineEnd)
{
    // The begin line ends the file without a line end; the data lines come through the pipe:
    // the file's end ends the line, which takes nothing of the pipe's.
    std::string Bytes = Payload(2 * ReadBlockSize, 15);
    std::string Text = EncodeSingle("joined.bin", Bytes);
    size_t BeginEnd = Text.find('\n');
    WriteFile(Root / "head.txt", "prose\n" + Text.substr(0, BeginEnd));
    std::vector<std::string> Lines = RunOnPipe(*this, Text.substr(BeginEnd + 1), 100000, Root / "head.txt");
    EXPECT_EQ(Lines, std::vector<std::string>{" \xFE joined   bin"});
    EXPECT_TRUE(SameBytes(ReadFile(Work / "JOINED.BIN"), Bytes));
}

TEST_F(PosixRun, CtrlZInAPipeEndsTheRunWhileTheWriterWrites)
{
    // The run ends with the writer still writing: nothing waits for it.
    std::string Bytes = Payload(1000, 16);
    std::string Text = EncodeSingle("first.bin", Bytes) + "\x1A" + std::string(4 * ReadBlockSize, 'x');
    std::vector<std::string> Lines = RunOnPipe(*this, Text, 4096, {});
    EXPECT_EQ(Lines, std::vector<std::string>{" \xFE first    bin"});
    EXPECT_TRUE(SameBytes(ReadFile(Work / "FIRST.BIN"), Bytes));
}

}  // namespace

// A file without a begin line gets 0666 narrowed by the umask, whatever begin line came before
// it: an executable or unreadable mode of an earlier file is not its.
TEST_F(PosixRun, NamelessFileTakesNoEarlierMode)
{
    mode_t Saved = umask(022);
    for (const char* Mode : {"755", "0", "600"}) {
        SCOPED_TRACE(Mode);
        std::string Input = std::string("begin ") + Mode + " first.bin\n" + EncodeLine("first") + "\n`\nend\n"
            + "\nSome prose, then lines with no begin line:\n\n" + EncodeLine(Payload(45, 3)) + "\n"
            + EncodeLine("tail") + "\n`\n";
        RunIn(Root / "mode.uue", Input);
        struct stat Info;
        ASSERT_EQ(lstat((Work / "UNKNOWN.001").c_str(), &Info), 0);
        EXPECT_EQ(Info.st_mode & 07777, 0644u);
        EXPECT_TRUE(SameBytes(ReadFile(Work / "UNKNOWN.001"), Payload(45, 3) + "tail"));
        fs::remove(Work / "UNKNOWN.001");
        fs::remove(Work / "FIRST.BIN");
    }
    umask(Saved);
}

// The begin line's mode reaches the file, narrowed by the umask; no set-id or sticky bit.
TEST_F(PosixRun, ModesFollowTheBeginLineAndTheUmask)
{
    struct Case {
        const char* Name;
        const char* Mode;  // the begin line's first token
        mode_t Umask;
        mode_t Expected;
    };
    const Case Cases[] = {
        {.Name = "Private022", .Mode = "600", .Umask = 022, .Expected = 0600},
        {.Name = "Executable022", .Mode = "755", .Umask = 022, .Expected = 0755},
        {.Name = "Executable077", .Mode = "755", .Umask = 077, .Expected = 0700},
        {.Name = "Setuid022", .Mode = "4755", .Umask = 022, .Expected = 0755},
        {.Name = "Zero022", .Mode = "0", .Umask = 022, .Expected = 0},
        {.Name = "NotOctal022", .Mode = "xyz", .Umask = 022, .Expected = 0644},
        {.Name = "NotOctal077", .Mode = "xyz", .Umask = 077, .Expected = 0600},
        {.Name = "Open077", .Mode = "666", .Umask = 077, .Expected = 0600},
    };
    mode_t Saved = umask(022);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        umask(C.Umask);
        // Once onto a free name (a file without a name, linked) and once over an existing file
        // (a named temporary, renamed): both get the bits. Then a file in sections large enough
        // to be written to their places, made before the first section's begin line is read.
        std::string Large = Payload(3 * 90000, 9);
        std::vector<Section> Sections = MakeSections("m.bin", Large, 3);
        // Its begin line is rewritten below, which its "sum -r" line would not check.
        Sections[0].SumLine = false;
        std::string Placed = InOrder(Sections, {2, 1, 3});
        Placed.replace(Placed.find("begin 644 "), 10, std::string("begin ") + C.Mode + " ");
        for (int Pass = 0; Pass < 3; ++Pass) {
            std::string Input = std::string("begin ") + C.Mode + " m.bin\n" + EncodeLine("mode") + "\n`\nend\n";
            RunIn(Root / "mode.uue", Pass < 2 ? Input : Placed);
            struct stat Info;
            ASSERT_EQ(lstat((Work / "M.BIN").c_str(), &Info), 0);
            EXPECT_EQ(Info.st_mode & 07777, C.Expected) << "pass " << Pass;
            EXPECT_TRUE(SameBytes(ReadFile(Work / "M.BIN"), Pass < 2 ? "mode" : Large)) << "pass " << Pass;
            if (Pass == 2)
                fs::remove(Work / "M.BIN");
        }
        fs::remove(Work / "M.BIN");
    }
    umask(Saved);
    for (const fs::directory_entry& Entry : fs::directory_iterator(Work))
        EXPECT_NE(Entry.path().filename().string().rfind(".uuvorn-", 0), 0u) << Entry.path();
}
