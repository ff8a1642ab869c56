#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/qlr_filesystem.h"
#include "files/qlr_vfile.h"
#include "support/fs_fixture.h"

using namespace qlr;

namespace {

std::string ReadAt(VFile* file, int offset, int count)
{
    std::string text(static_cast<size_t>(count), '\0');
    text.resize(static_cast<size_t>(file->Read(text.data(), offset, count)));
    return text;
}

} // namespace

// Before a file system exists, names are paths of the operating system.
TEST(PlainFile, CreateWriteSeekAndReadBack)
{
    ASSERT_EQ(GetFileSystem(), nullptr);
    TempFolder dir;
    std::string path = dir / "plain.bin";
    VFile* file = OpenPlainFile(path.c_str(), FILEMODE_CREATE);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Write("hello world", 11), 11);
    EXPECT_EQ(file->GetPos(), 11);
    EXPECT_EQ(file->GetLength(), 11);
    EXPECT_TRUE(file->Seek(6, SEEK_FROM_START));
    char word[6] = {};
    EXPECT_EQ(file->Read(word, 5), 5);
    EXPECT_STREQ(word, "world");
    // Reads at an offset leave the position where it was.
    EXPECT_EQ(ReadAt(file, 0, 5), "hello");
    EXPECT_EQ(ReadAt(file, 9, 10), "ld");
    EXPECT_EQ(ReadAt(file, 20, 4), "");
    EXPECT_EQ(file->GetPos(), 11);
    EXPECT_TRUE(file->IsEOF());
    EXPECT_FALSE(file->Seek(-12, SEEK_FROM_CURRENT));
    EXPECT_TRUE(file->Seek(-1, SEEK_FROM_CURRENT));
    EXPECT_EQ(file->GetPos(), 10);
    file->Close();
    EXPECT_EQ(fsfix::ReadFileText(path), "hello world");

    // Creating again empties the file.
    file = OpenPlainFile(path.c_str(), FILEMODE_CREATE);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetLength(), 0);
    file->Close();
}

TEST(PlainFile, UpdateReadsAndWritesAnExistingFileInPlace)
{
    ASSERT_EQ(GetFileSystem(), nullptr);
    TempFolder dir;
    std::string path = dir / "update.txt";
    fsfix::Write(path, "hello world");
    VFile* file = OpenPlainFile(path.c_str(), FILEMODE_UPDATE);
    ASSERT_NE(file, nullptr);
    char head[6] = {};
    EXPECT_EQ(file->Read(head, 5), 5);
    EXPECT_STREQ(head, "hello");
    EXPECT_EQ(file->Write("XY", 2), 2);
    EXPECT_EQ(file->GetLength(), 11);
    file->Close();
    EXPECT_EQ(fsfix::ReadFileText(path), "helloXYorld");
    // Only existing files are updated.
    EXPECT_EQ(OpenPlainFile((dir / "missing.txt").c_str(), FILEMODE_UPDATE), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.txt"));
}

TEST(PlainFile, ReadOnlyFilesAndRefusedOpens)
{
    ASSERT_EQ(GetFileSystem(), nullptr);
    TempFolder dir;
    std::string path = dir / "read.txt";
    fsfix::Write(path, "abc");
    VFile* file = OpenPlainFile(path.c_str(), FILEMODE_READ);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Write("x", 1), 0);
    EXPECT_EQ(file->GetLength(), 3);
    EXPECT_EQ(fsfix::Slurp(file), "abc"); // closes it
    EXPECT_EQ(fsfix::ReadFileText(path), "abc");

    EXPECT_EQ(OpenPlainFile(nullptr, FILEMODE_READ), nullptr);
    EXPECT_EQ(OpenPlainFile((dir / "missing.txt").c_str(), FILEMODE_READ), nullptr);
    EXPECT_EQ(OpenPlainFile(path.c_str(), 7), nullptr);
    EXPECT_EQ(OpenPlainFile(dir.Path().c_str(), FILEMODE_READ), nullptr); // a folder is no file
}
