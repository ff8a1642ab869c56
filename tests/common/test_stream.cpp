#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_strings.h"
#include "common/qlr_stream.h"
#include "files/qlr_filestream.h"
#include "files/qlr_vfile.h"
#include "support/temp_folder.h"

using namespace qlr;

namespace {

// A VFile over the caller's block that counts how often it was closed.
struct CountingFile : VFileInMemory {
    int* closes;
    CountingFile(const void* data, int length, int* c) : VFileInMemory(data, length), closes(c) {}
    void Close() override
    {
        ++*closes;
        VFileInMemory::Close();
    }
};

std::vector<char> Hundred()
{
    std::vector<char> bytes(100);
    for (int i = 0; i < 100; ++i)
        bytes[i] = static_cast<char>(i);
    return bytes;
}

} // namespace

TEST(Streams, SkipNearTheEndDiffersByKind)
{
    std::vector<char> bytes = Hundred();

    MemoryBuffer buffer;
    buffer.Write(bytes.data(), 100);
    CMemoryInputStream memory(&buffer);
    memory.Seek(10);
    // The memory stream counts the smaller of the count and the whole size.
    EXPECT_EQ(memory.Skip(200), 100);
    EXPECT_EQ(memory.GetCurrentPosition(), 100);
    EXPECT_EQ(memory.GetSize(), 0);

    CBufferInputStream block(bytes.data(), 100);
    block.Seek(10);
    EXPECT_EQ(block.Skip(200), 90);
    EXPECT_EQ(block.GetCurrentPosition(), 100);

    int closes = 0;
    CFileInputStream file(new CountingFile(bytes.data(), 100, &closes), false);
    file.Seek(10);
    EXPECT_EQ(file.Skip(200), 90);
    EXPECT_EQ(file.GetCurrentPosition(), 100);
    EXPECT_EQ(file.GetSize(), 0);
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0);

    // The base Skip answers the count asked for and stops at the end.
    struct Plain : CBufferInputStream {
        using CBufferInputStream::CBufferInputStream;
        int Skip(int count) override { return CInputStream::Skip(count); }
    } plain(bytes.data(), 100);
    plain.Seek(95);
    EXPECT_EQ(plain.Skip(20), 20);
    EXPECT_EQ(plain.GetCurrentPosition(), 100);
}

TEST(Streams, SeekPastTheEndStopsThere)
{
    std::vector<char> bytes = Hundred();
    MemoryBuffer buffer;
    buffer.Write(bytes.data(), 100);

    CMemoryInputStream in(&buffer);
    EXPECT_EQ(in.Seek(500), 500); // the position asked for
    EXPECT_EQ(in.GetCurrentPosition(), 100);
    EXPECT_EQ(in.GetSize(), 0);

    CMemoryOutputStream out(&buffer);
    EXPECT_EQ(out.Seek(120), 120);
    EXPECT_EQ(out.GetCurrentPosition(), 100);

    // A buffer stream clamps too: its remaining count never goes negative
    // and reads never leave the block.
    CBufferInputStream block(bytes.data(), 100);
    EXPECT_EQ(block.Seek(150), 150);
    EXPECT_EQ(block.GetCurrentPosition(), 100);
    EXPECT_EQ(block.GetSize(), 0);
    char c[4];
    EXPECT_EQ(block.Read(c, 4), 0);
    EXPECT_EQ(block.Skip(4), 0);
    block.Seek(98);
    EXPECT_EQ(block.Read(c, 4), 2);
    EXPECT_EQ(c[0], 98);
    EXPECT_EQ(c[1], 99);
}

TEST(Streams, MemoryStreamsWriteAndReadBack)
{
    MemoryBuffer buffer(4);
    CMemoryOutputStream out(&buffer);
    EXPECT_TRUE(out.IsOpen());
    out << 'a' << "bcd"
        << "" << static_cast<const char*>(nullptr) << CStr() << CStr("") << CStr("ef") << BaseString<CStrTraits>()
        << BaseString<CStrTraits>("ghij");
    EXPECT_EQ(out.GetCurrentPosition(), 10);
    out.Seek(2);
    EXPECT_EQ(out.Write("XY", 2), 2); // overwrites in place
    EXPECT_EQ(buffer.GetSize(), 10u);

    CMemoryInputStream in(&buffer);
    in.Seek(0);
    char text[16] = {};
    EXPECT_EQ(in.Read(text, 16), 10);
    EXPECT_STREQ(text, "abXYefghij");

    out.Close();
    in.Close();
    EXPECT_FALSE(out.IsOpen());
    EXPECT_FALSE(in.IsOpen());

    CBufferInputStream block;
    EXPECT_FALSE(block.IsOpen());
}

TEST(Streams, KeepOpenLeavesTheFileToItsOwner)
{
    const char data[] = "0123456789";
    int closes = 0;
    auto* file = new CountingFile(data, 10, &closes);
    {
        CFileInputStream kept(file, true);
        char c[3];
        EXPECT_EQ(kept.Read(c, 3), 3);
        kept.Close();
        EXPECT_FALSE(kept.IsOpen());
    }
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(file->GetPos(), 3); // still usable
    {
        CFileInputStream owning(file, false);
    }
    EXPECT_EQ(closes, 1);
}

TEST(Streams, PlainFileRoundTrip)
{
    TempFolder folder;
    std::string path = folder.File("stream.bin");
    {
        CFileOutputStream out(path.c_str());
        ASSERT_TRUE(out.IsOpen());
        out << "hello, "
            << "file";
        EXPECT_EQ(out.GetCurrentPosition(), 11);
        out.Seek(0);
        out.Write("J", 1);
    }
    {
        CFileInputStream in(path.c_str());
        ASSERT_TRUE(in.IsOpen());
        EXPECT_EQ(in.GetSize(), 11);
        EXPECT_EQ(in.Skip(7), 7);
        char text[8] = {};
        EXPECT_EQ(in.Read(text, 8), 4);
        EXPECT_STREQ(text, "file");
        in.Seek(0);
        EXPECT_EQ(in.Read(text, 5), 5);
        EXPECT_EQ(std::string(text, 5), "Jello");
    }
    CFileOutputStream later;
    EXPECT_TRUE(later.Open(path.c_str()));
    EXPECT_FALSE(later.Open(path.c_str())); // already holds a file
    later.Close();

    CFileInputStream missing((path + ".missing").c_str());
    EXPECT_FALSE(missing.IsOpen());
}
