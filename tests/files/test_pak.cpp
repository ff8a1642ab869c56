#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "files/qlr_ifilesystemposix.h"
#include "files/qlr_pak.h"
#include "support/fs_fixture.h"
#include "support/log_capture.h"
#include "support/pak_writer.h"

using namespace qlr;
using pakw::Bytes;

namespace {

// An archive over bytes in memory; null when the reader refuses them.
struct MemoryPak {
    explicit MemoryPak(Bytes bytes) : data(std::move(bytes))
    {
        auto* file = new VFileInMemory(data.data(), static_cast<int>(data.size()));
        archive = PakArchive::Open(file);
        if (!archive)
            delete file;
    }
    ~MemoryPak()
    {
        if (archive)
            archive->Close();
    }
    Bytes data;
    PakArchive* archive = nullptr;
};

Bytes ReadWhole(VFile* file)
{
    Bytes out(static_cast<size_t>(file->GetLength()));
    int n = out.empty() ? 0 : file->Read(out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return out;
}

Bytes ReadBytewise(VFile* file)
{
    Bytes out;
    unsigned char c;
    while (file->Read(&c, 1) == 1)
        out.push_back(c);
    return out;
}

// A tree body: root with the given children bytes.
Bytes Tree(unsigned children, const Bytes& rest)
{
    Bytes tree;
    pakw::PutDirectory(tree, "", children);
    tree.insert(tree.end(), rest.begin(), rest.end());
    return tree;
}

// One stored file "a.txt" holding "hello", its body in "DATA".
Bytes SmallPak(const Bytes& head)
{
    Bytes body = {'h', 'e', 'l', 'l', 'o'};
    // FORM(12) + HEAD(8 + head, padded by nothing) + DATA header(8).
    unsigned offset = 12 + 8 + static_cast<unsigned>(head.size()) + 8;
    Bytes files;
    pakw::PutFile(files, "a.txt", offset, 5, 5, false);
    return pakw::Form({{"HEAD", head}, {"DATA", body}, {"FILE", Tree(1, files)}});
}

} // namespace

TEST(Pak, WrittenArchivesReadBackByteIdentical)
{
    pakw::PakWriter writer;
    const std::vector<std::pair<std::string, Bytes>> entries = {
        {"readme.txt", pakw::Pattern(100, 1)},
        {"data/big.bin", pakw::Pattern(200000, 2)},
        {"data/big.z", pakw::Pattern(200000, 2)},
        {"data/sub/empty.z", {}},
        {"data/sub/empty.bin", {}},
        {"Textures/Wall.dds", pakw::Pattern(40000, 3)},
    };
    for (const auto& [path, data] : entries)
        writer.Add(path, data, path.ends_with(".z") || path.ends_with(".dds"));
    MemoryPak pak(writer.Finish());
    ASSERT_NE(pak.archive, nullptr);
    EXPECT_EQ(pak.archive->GetNumFiles(), 6);

    for (const auto& [path, data] : entries) {
        SCOPED_TRACE(path);
        std::string lower = path;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(c));
        int index = pak.archive->Find(lower.c_str());
        ASSERT_GE(index, 0);
        VFile* whole = pak.archive->OpenEntry(nullptr, nullptr, index, FILEMODE_READ);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->GetLength(), static_cast<int>(data.size()));
        EXPECT_EQ(ReadWhole(whole), data);
        EXPECT_TRUE(whole->IsEOF());
        whole->Close();
        VFile* bytewise = pak.archive->OpenEntry(nullptr, nullptr, index, FILEMODE_READ);
        EXPECT_EQ(ReadBytewise(bytewise), data);
        bytewise->Close();
    }

    SFileDescription d;
    ASSERT_TRUE(pak.archive->GetFileDescription(pak.archive->Find("data/big.z"), d));
    EXPECT_STREQ(d.name, "data/big.z");
    EXPECT_EQ(d.attributes, 0x14u);
    EXPECT_EQ(d.size, 200000u);
    EXPECT_LT(d.storedSize, d.size);
    EXPECT_EQ(d.lastWriteTime.year, 2024);
    EXPECT_EQ(d.lastWriteTime.second, 9);
    EXPECT_EQ(d.creationTime, d.lastWriteTime);
    EXPECT_EQ(pak.archive->GetHeaderValue(), 0x12345678u);
}

TEST(Pak, FindTakesPathsWithoutCaseAndOnlyFilesAtTheEnd)
{
    pakw::PakWriter writer;
    writer.Add("Dir/File.TXT", {'x'}, false);
    MemoryPak pak(writer.Finish());
    ASSERT_NE(pak.archive, nullptr);
    struct Case {
        const char* path;
        bool found;
    } cases[] = {
        {"dir/file.txt", true},
        {"DIR/FILE.txt", true},
        {"dir", false},
        {"dir/", false},
        {"", false},
        {"file.txt", false},
        {"dir/file.txt/", false},
        {"/dir/file.txt", false},
        {"dir/file.txt/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pak.archive->Find(c.path) >= 0, c.found) << c.path;
    std::string longComponent(300, 'a');
    EXPECT_EQ(pak.archive->Find((longComponent + "/x").c_str()), -1);
}

TEST(Pak, CompressedEntriesSeekByRestartingOrSkipping)
{
    Bytes data = pakw::Pattern(100000, 7);
    pakw::PakWriter writer;
    writer.Add("z.bin", data, true);
    MemoryPak pak(writer.Finish());
    ASSERT_NE(pak.archive, nullptr);
    VFile* file = pak.archive->OpenEntry(nullptr, nullptr, 0, FILEMODE_READ);
    ASSERT_NE(file, nullptr);
    unsigned char buffer[64];
    auto expectAt = [&](int position) {
        ASSERT_EQ(file->GetPos(), position);
        ASSERT_EQ(file->Read(buffer, 64), 64);
        EXPECT_EQ(Bytes(buffer, buffer + 64), Bytes(data.begin() + position, data.begin() + position + 64))
            << position;
    };
    struct Step {
        int position;
        SeekMode mode;
        int expected;
    } steps[] = {
        {50000, SEEK_FROM_START, 50000},                                  // forward: inflated and discarded
        {0, SEEK_FROM_START, 0},                                          // back to the start: restart
        {70000, SEEK_FROM_START, 70000},   {1234, SEEK_FROM_START, 1234}, // back to a middle: restart and skip
        {-1000, SEEK_FROM_CURRENT, 298},                                  // relative, backward
        {20000, SEEK_FROM_CURRENT, 20362},
    };
    for (const Step& s : steps) {
        file->Seek(s.position, s.mode);
        expectAt(s.expected);
    }
    EXPECT_EQ(file->Read(buffer, 0, 10), 0); // no random access into a packed body
    file->Seek(data.size() + 10, SEEK_FROM_START);
    EXPECT_TRUE(file->IsEOF());
    EXPECT_EQ(file->Read(buffer, 10), 0);
    file->Close();
}

TEST(Pak, StoredEntriesClampSeeksAndReadAtOffsets)
{
    Bytes data = pakw::Pattern(5000, 9);
    pakw::PakWriter writer;
    writer.Add("s.bin", data, false);
    MemoryPak pak(writer.Finish());
    ASSERT_NE(pak.archive, nullptr);
    VFile* file = pak.archive->OpenEntry(nullptr, nullptr, 0, FILEMODE_READ);
    unsigned char buffer[100];
    EXPECT_EQ(file->Read(buffer, 4950, 100), 50);
    EXPECT_EQ(Bytes(buffer, buffer + 50), Bytes(data.end() - 50, data.end()));
    EXPECT_EQ(file->GetPos(), 0);
    file->Seek(-5, SEEK_FROM_CURRENT);
    EXPECT_EQ(file->GetPos(), 0);
    file->Seek(99999, SEEK_FROM_START);
    EXPECT_EQ(file->GetPos(), 5000);
    EXPECT_EQ(file->Write("x", 1), 0);
    file->Close();
}

TEST(Pak, TreeShapesTheReaderAccepts)
{
    // Entries of unknown kinds are passed over; names equal but for case:
    // the first is found, both count; an empty directory is valid.
    Bytes body = {'A', 'B'};
    unsigned offset = 12 + 8 + 35 + 8 + 1; // the byte 'B'
    Bytes children;
    pakw::PutName(children, 2, "odd");
    pakw::PutFile(children, "x.txt", offset - 1, 1, 1, false);
    pakw::PutFile(children, "X.TXT", offset, 1, 1, false);
    pakw::PutDirectory(children, "empty", 0);
    pakw::PutFile(children, "after", offset, 1, 1, false);
    MemoryPak pak(pakw::Form({{"HEAD", pakw::Head()}, {"DATA", body}, {"FILE", Tree(5, children)}}));
    ASSERT_NE(pak.archive, nullptr);
    EXPECT_EQ(pak.archive->GetNumFiles(), 3);
    EXPECT_EQ(pak.archive->Find("odd"), -1);
    EXPECT_EQ(pak.archive->Find("X.txt"), 0);
    EXPECT_EQ(pak.archive->Find("after"), 2);
    EXPECT_EQ(pak.archive->Find("empty/a"), -1);
    VFile* file = pak.archive->OpenEntry(nullptr, nullptr, 1, FILEMODE_READ);
    EXPECT_EQ(ReadWhole(file), Bytes{'B'});
    file->Close();

    // A header of exactly 35 bytes is enough; unknown hunks are skipped.
    EXPECT_NE(MemoryPak(SmallPak(pakw::Head(35))).archive, nullptr);
    EXPECT_NE(MemoryPak(SmallPak(pakw::Head(40))).archive, nullptr);
}

// Entry names are plain names: one that climbs out of its directory, holds a
// separator, a drive, NUL or control characters, or (in the root) starts
// with '.', is refused with a log line when the archive opens; a refused
// directory takes its contents with it; every other entry stays readable.
TEST(Pak, EntriesWithNamesThatLeaveTheArchiveAreRefused)
{
    Bytes body = {'h', 'e', 'l', 'l', 'o'};
    unsigned offset = 12 + 8 + 35 + 8;
    Bytes children;
    pakw::PutFile(children, "ok.txt", offset, 5, 5, false);
    const std::string refused[] = {"..",
                                   ".",
                                   "a\x01"
                                   "b",
                                   std::string("nul\0x", 5),
                                   "c:x",
                                   "a\\b",
                                   "a/b",
                                   ".hidden",
                                   "del\x7f"};
    for (const std::string& name : refused)
        pakw::PutFile(children, name, offset, 5, 5, false);
    pakw::PutDirectory(children, "..", 1);
    pakw::PutFile(children, "secret.txt", offset, 5, 5, false);
    pakw::PutDirectory(children, "sub", 2);
    pakw::PutFile(children, ".keep", offset, 5, 5, false);
    pakw::PutFile(children, "fine.txt", offset, 5, 5, false);
    unsigned count = 1 + static_cast<unsigned>(std::size(refused)) + 2;

    LogCapture log;
    MemoryPak pak(pakw::Form({{"HEAD", pakw::Head()}, {"DATA", body}, {"FILE", Tree(count, children)}}));
    ASSERT_NE(pak.archive, nullptr);
    EXPECT_EQ(pak.archive->GetNumFiles(), 3);
    for (const char* path : {"ok.txt", "sub/.keep", "sub/fine.txt"}) {
        int index = pak.archive->Find(path);
        ASSERT_GE(index, 0) << path;
        VFile* file = pak.archive->OpenEntry(nullptr, nullptr, index, FILEMODE_READ);
        EXPECT_EQ(ReadWhole(file), body) << path;
        file->Close();
    }
    for (const char* path : {"../secret.txt", "secret.txt", "..", "c:x", "a/b", ".hidden"})
        EXPECT_EQ(pak.archive->Find(path), -1) << path;
    const char* logged[] = {"..", ".", "a?b", "nul?x", "c:x", "a\\b", "a/b", ".hidden", "del?", ".."};
    ASSERT_EQ(log.lines.size(), std::size(logged));
    for (size_t i = 0; i < std::size(logged); ++i)
        EXPECT_EQ(log.lines[i],
                  std::string("4 Pak archive : entry '") + logged[i] + "' refused, its name is not a plain name");

    // Past sixteen refusals one line gives the count instead.
    Bytes many;
    for (int i = 0; i < 40; ++i)
        pakw::PutFile(many, "..", offset, 5, 5, false);
    pakw::PutFile(many, "last.txt", offset, 5, 5, false);
    LogCapture manyLog;
    MemoryPak crowded(pakw::Form({{"HEAD", pakw::Head()}, {"DATA", body}, {"FILE", Tree(41, many)}}));
    ASSERT_NE(crowded.archive, nullptr);
    EXPECT_EQ(crowded.archive->GetNumFiles(), 1);
    ASSERT_EQ(manyLog.lines.size(), 17u);
    EXPECT_EQ(manyLog.lines[16], "4 Pak archive : 40 entries refused in all");
}

TEST(Pak, CorruptAndTruncatedArchivesAreRefused)
{
    pakw::PakWriter writer;
    writer.Add("a/b/c.txt", pakw::Pattern(3000, 4), true);
    writer.Add("d.txt", pakw::Pattern(10, 5), false);
    Bytes good = writer.Finish();
    ASSERT_NE(MemoryPak(good).archive, nullptr);
    // Every cut reaches into the tree, which comes last.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_EQ(MemoryPak(Bytes(good.begin(), good.begin() + static_cast<long>(size))).archive, nullptr) << size;

    Bytes file;
    pakw::PutFile(file, "f", 0, 0, 0, false);
    Bytes deep;
    for (int i = 0; i < PakArchive::MAX_DEPTH; ++i)
        pakw::PutDirectory(deep, "d", 1);
    deep.insert(deep.end(), file.begin(), file.end());
    Bytes shallow;
    for (int i = 0; i < PakArchive::MAX_DEPTH - 1; ++i)
        pakw::PutDirectory(shallow, "d", 1);
    shallow.insert(shallow.end(), file.begin(), file.end());
    Bytes longPath;
    pakw::PutDirectory(longPath, std::string(200, 'a'), 1);
    pakw::PutFile(longPath, std::string(60, 'b'), 0, 0, 0, false);
    Bytes fitsPath;
    pakw::PutDirectory(fitsPath, std::string(200, 'a'), 1);
    pakw::PutFile(fitsPath, std::string(54, 'b'), 0, 0, 0, false);
    Bytes rootFile;
    pakw::PutFile(rootFile, "root", 0, 0, 0, false);
    Bytes bigCount;
    pakw::PutDirectory(bigCount, "", 0x7FFFFFFF);

    struct Case {
        const char* what;
        Bytes bytes;
        bool accepted;
    } cases[] = {
        {"not PAC1", pakw::Form({{"HEAD", pakw::Head()}, {"FILE", Tree(0, {})}}, "PAC2"), false},
        {"HEAD of 34 bytes", SmallPak(pakw::Head(34)), false},
        {"no FILE", pakw::Form({{"HEAD", pakw::Head()}, {"DATA", {1, 2}}}), false},
        {"empty FILE", pakw::Form({{"HEAD", pakw::Head()}, {"FILE", {}}}), false},
        {"child count beyond the bytes", pakw::Form({{"HEAD", pakw::Head()}, {"FILE", bigCount}}), false},
        {"count one more than present", pakw::Form({{"HEAD", pakw::Head()}, {"FILE", Tree(2, file)}}), false},
        {"64 levels below the root", pakw::Form({{"HEAD", pakw::Head()}, {"FILE", Tree(1, shallow)}}), true},
        {"65 levels below the root", pakw::Form({{"HEAD", pakw::Head()}, {"FILE", Tree(1, deep)}}), false},
        {"path of 255 characters", pakw::Form({{"HEAD", pakw::Head()}, {"FILE", Tree(1, fitsPath)}}), true},
        {"path over 255 characters", pakw::Form({{"HEAD", pakw::Head()}, {"FILE", Tree(1, longPath)}}), false},
        {"root is a file", pakw::Form({{"HEAD", pakw::Head()}, {"FILE", rootFile}}), false},
        {"FILE before HEAD", pakw::Form({{"FILE", Tree(1, file)}, {"HEAD", pakw::Head()}}), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemoryPak(c.bytes).archive != nullptr, c.accepted) << c.what;
}

TEST(Pak, PackedBodiesThatDoNotInflateReadAsNothing)
{
    // A body that claims to be packed but holds garbage, one whose stored
    // size passes the archive's end, and an unknown method.
    Bytes body(64, 0xAB);
    unsigned offset = 12 + 8 + 35 + 8;
    Bytes files;
    pakw::PutFile(files, "garbage", offset, 64, 1000, true);
    pakw::PutFile(files, "short", offset, 100000, 1000, true);
    pakw::PutFile(files, "method", offset, 64, 64, true, 2);
    MemoryPak pak(pakw::Form({{"HEAD", pakw::Head()}, {"DATA", body}, {"FILE", Tree(3, files)}}));
    ASSERT_NE(pak.archive, nullptr);
    for (const char* name : {"garbage", "short"}) {
        VFile* file = pak.archive->OpenEntry(nullptr, nullptr, pak.archive->Find(name), FILEMODE_READ);
        ASSERT_NE(file, nullptr);
        unsigned char buffer[1000];
        EXPECT_EQ(file->Read(buffer, 1000), 0) << name;
        file->Seek(500, SEEK_FROM_START); // must end, whatever it reaches
        file->Close();
    }
    EXPECT_EQ(pak.archive->OpenEntry(nullptr, nullptr, pak.archive->Find("method"), FILEMODE_READ), nullptr);
}

TEST(Pak, BodyOffsetsNearTheTopOfTheRangeDoNotWrapToTheArchivesStart)
{
    // A stored body said to lie 256 bytes below 4 GiB: its bytes past the
    // 32-bit range must not come from the archive's first bytes.
    unsigned offset = 0xFFFFFF00u;
    Bytes files;
    pakw::PutFile(files, "high", offset, 0x200, 0x200, false);
    MemoryPak pak(pakw::Form({{"HEAD", pakw::Head()}, {"FILE", Tree(1, files)}}));
    ASSERT_NE(pak.archive, nullptr);
    VFile* file = pak.archive->OpenEntry(nullptr, nullptr, pak.archive->Find("high"), FILEMODE_READ);
    ASSERT_NE(file, nullptr);
    unsigned char buffer[4] = {};
    EXPECT_EQ(file->Read(buffer, 0x100, 4), 0);
    file->Seek(0x100, SEEK_FROM_START);
    EXPECT_EQ(file->Read(buffer, 4), 0);
    EXPECT_NE(Bytes(buffer, buffer + 4), Bytes({'F', 'O', 'R', 'M'}));
    file->Close();
}
