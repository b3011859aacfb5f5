// The Windows build's archive reader: gzip through zlib, every other form recognised and said
// unsupported in one clear line, with nothing read of it.
#include <gtest/gtest.h>

#include <string>

#include "MemoryPlatform.h"
#include "input/ArchiveInput.h"

namespace {

TEST(ArchiveZlib, OtherFormsSaidUnsupported)
{
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Line;
    } Cases[] = {
        {.Name = "Bzip2", .Bytes = "BZh91AY&SY", .Line = "bzip2 input is not read by this build (gzip only)"},
        {.Name = "Zip", .Bytes = "PK\x03\x04\x14", .Line = "zip input is not read by this build (gzip only)"},
        {.Name = "Zstd", .Bytes = "\x28\xb5\x2f\xfd\x04", .Line = "zstd input is not read by this build (gzip only)"},
    };
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        MemoryPlatform System;
        System.Files["IN"].Bytes = Case.Bytes;
        FileHandle File;
        ASSERT_EQ(System.OpenRead("IN", File), IoOk);
        PackedForm Form = LookForPackedForm(Case.Bytes.data(), Case.Bytes.size());
        ArchiveInput* Archive = OpenArchive(System, File, Form, Case.Bytes.data(), Case.Bytes.size(), 0);
        EXPECT_EQ(NextArchiveEntry(*Archive), EntryStep::Damaged);
        EXPECT_EQ(ArchiveProblem(*Archive), Case.Line);
        // Told once: the run moves on to the next input.
        EXPECT_EQ(NextArchiveEntry(*Archive), EntryStep::End);
        CloseArchive(System, Archive);
        System.Close(File);
        EXPECT_EQ(System.Taken, 0);
    }
}

}  // namespace
